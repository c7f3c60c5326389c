/*
 * Keeps standard output, warnings and one progress line from running into each other:
 * progressShown_ remembers whether that line stands, and every other write erases it first.
 */
#include "tool/d88info/run/run_console.h"

#include <cstdio>

#include "platform/platform_file.h"

RunConsole::RunConsole(Console& out) : out_(out), terminal_(standardErrorIsTerminal()), start_(Clock::now()) {}

void RunConsole::write(const std::string& text) {
    clearProgress();
    out_.write(text);
}

void RunConsole::warnings(const std::string& lines) {
    if (lines.empty()) return;
    clearProgress();
    out_.finish();
    std::fputs(lines.c_str(), stderr);
}

Console& RunConsole::out() {
    clearProgress();
    return out_;
}

void RunConsole::progress(long written, long found, std::uint64_t bytes) {
    if (!terminal_) return;
    const auto now = Clock::now();
    // A call 40 ms after the last line shown is dropped, not queued: a later call brings newer
    // numbers.
    if (now - start_ < std::chrono::seconds(1) || now - shown_ < std::chrono::milliseconds(100)) return;
    shown_ = now;
    std::fprintf(stderr, "\rd88info: %ld of %ld images, %.1f MB ", written, found, static_cast<double>(bytes) / 1e6);
    std::fflush(stderr);
    progressShown_ = true;
}

void RunConsole::clearProgress() {
    if (!progressShown_) return;
    // Back to the first column, then erase to the line's end.
    std::fputs("\r\033[K", stderr);
    progressShown_ = false;
}
