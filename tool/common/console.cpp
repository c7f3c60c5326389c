/*
 * Sends a program's output and warnings either to a stream and standard error or, for output to be
 * written out later, into two strings. On the stream, every write goes through note(), which keeps
 * the first error; later output is then dropped, and finish() and finishRun() turn that error into
 * the run's status. The string form has no stream and records no error, so finish() gives 0 for
 * it.
 */
#include "tool/common/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/closed_pipe.h"

Console::Console(std::FILE* out, const char* program) : out_(out), program_(program) { std::clearerr(out_); }

Console::Console(std::string& text, std::string& warnings, const char* program)
    : text_(&text), warnings_(&warnings), program_(program) {}

// Callers set errno to 0 before the call they check, so that an older error is not taken for the
// reason.
void Console::note(bool failed) {
    // A library that failed without saying why still failed.
    if (failed && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void Console::write(const char* text) { write(text, std::strlen(text)); }

void Console::write(const char* bytes, std::size_t count) {
    if (text_ != nullptr) {
        text_->append(bytes, count);
        return;
    }
    if (error_ != 0) return;  // nothing more goes where a write failed
    errno = 0;
    note(std::fwrite(bytes, 1, count, out_) != count);
}

void Console::print(const char* pattern, ...) {
    if (error_ != 0) return;
    va_list args;
    va_start(args, pattern);
    if (text_ != nullptr) {
        va_list again;
        va_copy(again, args);
        // The first pass only measures and uses up `args`, so the second needs the copy. The
        // string is given one byte more for the terminator vsnprintf writes, then cut back.
        const int length = std::vsnprintf(nullptr, 0, pattern, args);
        if (length > 0) {
            const std::size_t at = text_->size();
            text_->resize(at + static_cast<std::size_t>(length) + 1);
            std::vsnprintf(&(*text_)[at], static_cast<std::size_t>(length) + 1, pattern, again);
            text_->resize(at + static_cast<std::size_t>(length));
        }
        va_end(again);
        va_end(args);
        return;
    }
    errno = 0;
    note(std::vfprintf(out_, pattern, args) < 0);
    va_end(args);
}

void Console::warn(const char* subject, const char* reason) {
    if (warnings_ != nullptr) {
        *warnings_ += std::string(program_) + ": " + subject + ": " + reason + "\n";
        return;
    }
    // No string is built on the way: a warning still goes out where memory
    // has run short.
    flushBeforeWarning();
    std::fprintf(stderr, "%s: %s: %s\n", program_, subject, reason);
}

void Console::say(const std::string& text) {
    if (warnings_ != nullptr) {
        *warnings_ += std::string(program_) + ": " + text + "\n";
        return;
    }
    flushBeforeWarning();
    std::fprintf(stderr, "%s: %s\n", program_, text.c_str());
}

void Console::flushBeforeWarning() {
    if (error_ != 0) return;
    errno = 0;
    note(std::fflush(out_) != 0);
}

int Console::finish() {
    if (out_ == nullptr || error_ != 0) return error_;
    errno = 0;
    note(std::fflush(out_) != 0);
    // ferror sets no errno, so a reason is supplied; note() ignores it if the flush already gave
    // one.
    errno = EIO;
    note(std::ferror(out_) != 0);
    return error_;
}

int Console::finishRun(int status) {
    const int error = finish();
    if (error == 0) return status;
    if (standardOutputPipeClosed()) return kClosedPipeStatus;
    warn("standard output", std::strerror(error));
    return 1;
}
