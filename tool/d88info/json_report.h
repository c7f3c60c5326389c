#ifndef TOOL_D88INFO_JSON_REPORT_H
#define TOOL_D88INFO_JSON_REPORT_H

#include <cstdint>
#include <vector>

#include "report_output.h"
#include "report_writer.h"

// The report as one line of JSON an image (JSON Lines), every fact of the
// text as a field, written as it is gathered: with --tracks the tracks of a
// disk go out as they are walked, so no listing is ever held whole. Strings
// are UTF-8 as they stand (never \u escapes), and a path that is not UTF-8
// is kept readable, with its bytes in an escaped form beside it.
// The version of the line's format, first in every line. It rises whenever a
// consumer of the one before would break (the README says how each differs).
inline constexpr int kJsonFormatVersion = 2;

class JsonReport : public ReportWriter {
public:
    JsonReport(ReportOutput& out, bool listTracks) : out_(out), listTracks_(listTracks) {}

    void beginImage(const ImageHead& head) override;
    void beginDisk(const DiskHead& head) override;
    void endDisk(const DiskFacts& disk) override;
    void endImage(bool damaged, int readError) override;

    void beginTrack(int track) override;
    void record(const SectorHeader& header) override;
    void endTrack() override;
    void sharedTrack(int track, int sameAs) override;
    void joined(int disk, int track, std::uint64_t position, long records) override;
    void unlisted(long records) override;
    void place(int track, AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars) override;
    bool stopped() const override { return out_.failed(); }

private:
    void openTracks();
    void closeTrack();
    void openTrack(int track);

    ReportOutput& out_;
    bool listTracks_;
    bool firstDisk_ = true;
    bool tracksOpen_ = false;  // the disk's "tracks" array
    bool firstTrack_ = true;
    int openTrack_ = -1;  // the track whose object is open, or -1
    bool firstId_ = true;
    bool placesOpen_ = false;  // the open track's "anomalies" array
    // Where the open track's walk joins records listed already.
    struct Join {
        long after;  // IDs of the track listed before it
        int disk, track;
        std::uint64_t position;
        long records;
    };
    std::vector<Join> joins_;
    long idsListed_ = 0;
    long unlisted_ = 0;
};

#endif
