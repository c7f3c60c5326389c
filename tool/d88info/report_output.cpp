/*
 * Each write clears errno, makes its stdio call and hands the outcome to note(), which keeps the
 * first failure; from then on writes return at once.
 */
#include "report_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

void ReportOutput::note(bool failed) {
    // A library that failed without saying why still failed.
    if (failed && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void ReportOutput::write(const char* text) { write(text, std::strlen(text)); }

void ReportOutput::write(const char* bytes, std::size_t count) {
    if (error_ != 0) return;  // nothing more goes where a write failed
    errno = 0;
    note(std::fwrite(bytes, 1, count, stream_) != count);
}

void ReportOutput::print(const char* pattern, ...) {
    if (error_ != 0) return;
    va_list args;
    va_start(args, pattern);
    errno = 0;
    note(std::vfprintf(stream_, pattern, args) < 0);
    va_end(args);
}

int ReportOutput::finish() {
    if (error_ != 0) return error_;
    errno = 0;
    note(std::fflush(stream_) != 0);
    // ferror() need not set errno, so EIO stands ready for a stream error that shows only here.
    errno = EIO;
    note(std::ferror(stream_) != 0);
    return error_;
}
