#ifndef TOOL_D88INFO_REPORT_OUTPUT_H
#define TOOL_D88INFO_REPORT_OUTPUT_H

#include <cstdio>
#include <string>

// Standard output for the report: the reason of the first write that failed
// is kept (errno at that moment), so the message at the end names that
// failure, not whatever errno holds by then.
class ReportOutput {
public:
    explicit ReportOutput(std::FILE* stream) : stream_(stream) {}

    void write(const std::string& text) { write(text.data(), text.size()); }
    void write(const char* text);
    void write(const char* bytes, std::size_t count);
    void print(const char* pattern, ...) __attribute__((format(printf, 2, 3)));

    // Flushes; the reason of the first failed write, or 0.
    int finish();
    // Whether a write failed: the report has nowhere to go, and the run ends.
    bool failed() const { return error_ != 0; }

private:
    void note(bool failed);

    std::FILE* stream_;
    int error_ = 0;
};

#endif
