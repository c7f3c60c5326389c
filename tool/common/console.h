#ifndef TOOL_COMMON_CONSOLE_H
#define TOOL_COMMON_CONSOLE_H

#include <cstddef>
#include <cstdio>
#include <string>

// A program's console: standard output that keeps the reason of its first
// failed write (errno at that moment) and takes nothing more after it, so that
// the run ends there and the message at the end names that failure, not
// whatever errno holds by then; and warnings on standard error, each after
// standard output is flushed, so that the lines of both keep their order when
// they go to one place.
class Console {
public:
    // `program` prefixes each warning. Forgets an error an earlier run in the
    // process left on the stream.
    Console(std::FILE* out, const char* program);
    // A console whose output goes into `text` and whose warnings into
    // `warnings`, one line each, to be written out later in their order.
    Console(std::string& text, std::string& warnings, const char* program);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void write(const std::string& text) { write(text.data(), text.size()); }
    void write(const char* text);
    void write(const char* bytes, std::size_t count);
    void print(const char* pattern, ...) __attribute__((format(printf, 2, 3)));
    // One line on standard error: "PROGRAM: SUBJECT: REASON".
    void warn(const char* subject, const char* reason);
    // One line on standard error: "PROGRAM: TEXT".
    void say(const std::string& text);

    // Flushes; the reason of the first failed write, or 0.
    int finish();
    // Flushes, and gives the run's status: `status` where standard output
    // took everything; else 1, and the failure is said (or, where nobody
    // reads standard output any more, kClosedPipeStatus, quietly).
    int finishRun(int status);
    // Whether a write failed: what is left has nowhere to go.
    bool failed() const { return error_ != 0; }

private:
    void note(bool failed);
    // Standard output goes out first, so that the two keep their order.
    void flushBeforeWarning();

    std::FILE* out_ = nullptr;
    std::string* text_ = nullptr;
    std::string* warnings_ = nullptr;
    const char* program_;
    int error_ = 0;
};

#endif
