#ifndef TOOL_D88INFO_SCAN_REPORT_WRITER_H
#define TOOL_D88INFO_SCAN_REPORT_WRITER_H

#include "tool/d88info/scan/disk_scan.h"
#include "tool/d88info/scan/image_facts.h"

// Writes the report on an image as it is gathered: the text, or one line of
// JSON. With --tracks it also hears every track and every place of an
// anomaly as the scan finds them.
class ReportWriter : public ScanListener {
public:
    virtual void beginImage(const ImageHead& head) = 0;
    virtual void beginDisk(const DiskHead& head) = 0;
    virtual void endDisk(const DiskFacts& disk) = 0;
    virtual void endImage(const ImageEnd& end) = 0;
};

#endif
