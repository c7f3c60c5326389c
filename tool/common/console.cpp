#include "tool/common/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

Console::Console(std::FILE* out, const char* program) : out_(out), program_(program) { std::clearerr(out_); }

void Console::note(bool failed) {
    // A library that failed without saying why still failed.
    if (failed && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void Console::write(const char* text) { write(text, std::strlen(text)); }

void Console::write(const char* bytes, std::size_t count) {
    if (error_ != 0) return;  // nothing more goes where a write failed
    errno = 0;
    note(std::fwrite(bytes, 1, count, out_) != count);
}

void Console::print(const char* pattern, ...) {
    if (error_ != 0) return;
    va_list args;
    va_start(args, pattern);
    errno = 0;
    note(std::vfprintf(out_, pattern, args) < 0);
    va_end(args);
}

void Console::warn(const char* subject, const char* reason) {
    if (error_ == 0) {
        errno = 0;
        note(std::fflush(out_) != 0);
    }
    std::fprintf(stderr, "%s: %s: %s\n", program_, subject, reason);
}

int Console::finish() {
    if (error_ != 0) return error_;
    errno = 0;
    note(std::fflush(out_) != 0);
    errno = EIO;
    note(std::ferror(out_) != 0);
    return error_;
}
