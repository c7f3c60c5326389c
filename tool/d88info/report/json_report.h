#ifndef TOOL_D88INFO_REPORT_JSON_REPORT_H
#define TOOL_D88INFO_REPORT_JSON_REPORT_H

#include <cstdint>
#include <vector>

#include "tool/common/console.h"
#include "tool/d88info/scan/report_writer.h"

// The report as one line of JSON an image (JSON Lines), every fact of the
// text as a field, written as it is gathered: with --tracks the tracks of a
// disk go out as they are walked, so no listing is ever held whole. Strings
// are UTF-8 as they stand (never \u escapes), and a path that is not UTF-8
// is kept readable, with its bytes in an escaped form beside it.
// The version of the line's format, first in every line. It rises whenever a
// consumer of the one before would break (the README says how each differs).
inline constexpr int kJsonFormatVersion = 9;

// The members "source" (each part of the chain as UTF-8: its text, or its
// bytes with U+FFFD for what is not UTF-8) and "source_escaped" (each part's
// bytes, escaped), without braces.
std::string sourceMembers(const SourceChain& source);

// The report's line of an entry that could not be opened or read at all (a
// missing file, an encrypted member, an archive that cannot be read): no
// disks, the verdict unreadable, `reason` its read error.
std::string unreadableReportJson(const SourceChain& source, const std::string& reason);

class JsonReport : public ReportWriter {
public:
    JsonReport(Console& out, bool listTracks) : out_(out), listTracks_(listTracks) {}

    void beginImage(const ImageHead& head) override;
    void beginDisk(const DiskHead& head) override;
    void endDisk(const DiskFacts& disk) override;
    void endImage(const ImageEnd& end) override;

    void track(const TrackReport& report) override;
    bool stopped() const override { return out_.failed(); }

private:
    Console& out_;
    bool listTracks_;
    bool firstDisk_ = true;
    bool tracksOpen_ = false;  // the disk's "tracks" array, once it has a track
};

#endif
