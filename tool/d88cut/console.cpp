/*
 * Writes standard output and keeps the errno of its first failure. Later failures never overwrite
 * it. startConsole comes before the writes and finishOutput after them, since buffered text may
 * fail only at the flush.
 */
#include "console.h"

#include <cerrno>
#include <cstdio>

#include "messages.h"

namespace {

int outputError = 0;

void noteOutput(bool failed) {
    // A library that failed without saying why still failed.
    if (failed && outputError == 0) outputError = errno != 0 ? errno : EIO;
}

void flushOutput() {
    errno = 0;
    noteOutput(std::fflush(stdout) != 0);
}

}  // namespace

void startConsole() {
    outputError = 0;
    std::clearerr(stdout);
}

void writeOutput(const char* text) {
    errno = 0;
    noteOutput(std::fputs(text, stdout) == EOF);
}

void writeOutputLine(const char* format, const char* text) {
    errno = 0;
    noteOutput(std::printf(format, text) < 0);
}

void warn(const char* subject, const char* reason) {
    flushOutput();
    std::fprintf(stderr, "%s: %s: %s\n", kProgramName, subject, reason);
}

bool outputHasFailed() { return outputError != 0 || std::ferror(stdout) != 0; }

int finishOutput() {
    flushOutput();
    // The stream's error flag carries no reason, so EIO stands in if none was kept.
    errno = EIO;
    noteOutput(std::ferror(stdout) != 0);
    return outputError;
}
