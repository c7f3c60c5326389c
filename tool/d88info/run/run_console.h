#ifndef TOOL_D88INFO_RUN_RUN_CONSOLE_H
#define TOOL_D88INFO_RUN_RUN_CONSOLE_H

#include <chrono>
#include <cstdint>
#include <string>

#include "tool/common/console.h"

// The one owner of a run's console: standard output (the reports and
// summary lines, in turn), the warnings on standard error, and, where
// standard error is a terminal, the progress line there. Whatever is written
// clears the progress line first, so that no line is ever written over it.
class RunConsole {
public:
    explicit RunConsole(Console& out);

    // Text for standard output.
    void write(const std::string& text);
    // Lines for standard error, each ended by a newline, after standard
    // output is flushed (so that the two keep their order in one place).
    void warnings(const std::string& lines);
    // Standard output for a writer that writes as it gathers.
    Console& out();

    // Where a run has come (images written of those found, bytes read): on
    // a terminal after the first second, at most ten times a second.
    void progress(long written, long found, std::uint64_t bytes);
    // The progress line is taken away: at the end of the run.
    void clearProgress();

    bool failed() const { return out_.failed(); }

private:
    using Clock = std::chrono::steady_clock;
    Console& out_;
    const bool terminal_;
    const Clock::time_point start_;
    Clock::time_point shown_{};
    bool progressShown_ = false;
};

#endif
