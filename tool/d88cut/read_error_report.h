#ifndef TOOL_D88CUT_READ_ERROR_REPORT_H
#define TOOL_D88CUT_READ_ERROR_REPORT_H

#include <string>

#include "d88/d88_image.h"
#include "tool/common/console.h"

// A read of the image that failed is said once, as soon as it is seen and
// before what it caused: "d88cut: IMAGE: read error: REASON", the image's path
// escaped as every path on standard error is.
class ReadErrorReport {
public:
    ReadErrorReport(const D88Image& image, const std::string& shownPath, Console& console)
        : image_(image), shownPath_(shownPath), console_(console) {}

    void report();
    bool reported() const { return reported_; }

private:
    const D88Image& image_;
    std::string shownPath_;
    Console& console_;
    bool reported_ = false;
};

#endif
