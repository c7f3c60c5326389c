#ifndef TOOL_D88INFO_REPORT_TEXT_REPORT_H
#define TOOL_D88INFO_REPORT_TEXT_REPORT_H

#include "tool/common/console.h"
#include "tool/d88info/scan/report_writer.h"

// The report as text for a person: plain ASCII, but for disk names decoded
// from Shift_JIS and paths that are UTF-8, each shown beside its escaped bytes.
class TextReport : public ReportWriter {
public:
    explicit TextReport(Console& out) : out_(out) {}

    void beginImage(const ImageHead& head) override;
    void beginDisk(const DiskHead& head) override;
    void endDisk(const DiskFacts& disk) override;
    void endImage(const ImageEnd& end) override;

    void track(const TrackReport& report) override;
    bool stopped() const override { return out_.failed(); }

private:
    Console& out_;
    bool sumsShown_ = false;  // the sums that are recognised, once a report
};

#endif
