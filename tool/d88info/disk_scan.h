#ifndef TOOL_D88INFO_DISK_SCAN_H
#define TOOL_D88INFO_DISK_SCAN_H

#include <cstdint>
#include <string>

#include "anomaly_tally.h"
#include "d88_image.h"
#include "keyed_table.h"

// Hears what a scan finds as it finds it: with --tracks, the IDs of every
// track and every place of an anomaly, none of them kept by the scan.
class ScanListener {
public:
    virtual ~ScanListener() = default;
    virtual void beginTrack(int track) = 0;
    virtual void record(const SectorHeader& header) = 0;  // in stored order
    virtual void endTrack() = 0;
    virtual void sharedTrack(int track, int sameAs) = 0;  // walked once, for `sameAs`
    // Between a track's records: the walk went on over `records` records that
    // the walk of `track` of disk `disk` listed, from the one at `position`.
    virtual void joined(int disk, int track, std::uint64_t position, long records) = 0;
    // Before a track's end: `records` records that the report no longer lists.
    virtual void unlisted(long records) = 0;
    // A place of an anomaly of `track`; those a track's walk finds come after
    // its endTrack, those of tracks that are not walked before any track.
    virtual void place(int track, AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars) = 0;
    // True once what is heard can no longer be written: the scan stops.
    virtual bool stopped() const { return false; }
};

// Which records a report has listed, by their place in the file, and by which
// walk: each record is listed once, and a walk that meets listed records says
// where it joins, so that a listing grows with the file, not with its square.
// At most kMaxListed records are listed (a table of 8 MiB).
class ListedRecords {
public:
    static constexpr std::size_t kMaxListed = kMaxListedRecords;

    // disk << 8 | track of the walk that listed the record at `position`, or -1.
    long listedBy(std::uint64_t position) const {
        const std::uint64_t by = table_.find(position);
        return by == KeyedTable::kNoValue ? -1 : static_cast<long>(by);
    }
    // False where the report lists no more.
    bool list(std::uint64_t position, int disk, int track) {
        return table_.size() < kMaxListed &&
               table_.put(position, static_cast<std::uint64_t>(disk) << 8 | static_cast<std::uint64_t>(track));
    }

private:
    KeyedTable table_;
};

// What a disk header says of its disk.
struct HeaderFacts {
    std::uint32_t sizeField = 0;
    std::string nameBytes;  // up to the first zero byte of the 17-byte field
    int mediaType = 0;
    bool writeProtected = false;
};
HeaderFacts headerFactsOf(const std::uint8_t* header);

// What one disk holds and what is odd about it, from its header read once and
// each track walked once (tracks that start at the same place, once for all).
struct DiskScan {
    HeaderFacts header;
    int tracksPresent = 0;
    long records = 0;
    AnomalyTally anomalies;
    // For each track, the position from which its walk runs on over the
    // records of another track (UINT64_MAX where it does not).
    std::uint64_t runOnFrom[kTrackCount];
};

// The file as far as the reader reads it; `header` is disk `index`'s header as
// the reader's selection of it read it.
// With a listener, `listed` says which records earlier walks of the report
// listed, and takes those this scan lists.
DiskScan scanDisk(D88Image& reader, int index, const std::uint8_t* header, std::uint64_t readableSize,
                  ScanListener* listener, ListedRecords* listed = nullptr);

// "track 20 (C 10, H 0, R 7, N 1)".
std::string placeOf(int track, const SectorHeader& header);

#endif
