#ifndef TOOL_D88INFO_SCAN_DISK_SCAN_H
#define TOOL_D88INFO_SCAN_DISK_SCAN_H

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "d88/d88_image.h"
#include "d88/keyed_table.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/scan/anomaly_tally.h"
#include "tool/d88info/scan/image_facts.h"

// What the scan of one track found, handed over whole once the track is done:
// with --tracks, the IDs of every walked track and every place of an anomaly.
struct TrackReport {
    struct Join {
        std::size_t after;  // IDs of this track listed before the join
        int disk, track;    // the walk that listed the records joined
        std::uint64_t position;
        long records;
    };
    struct Place {
        AnomalyKind kind;
        AnomalyClass anomalyClass;
        std::string particulars;
    };
    enum class Walk {
        Walked,     // its records are `ids`
        Shared,     // walked once, for track `sameAs`
        NotWalked,  // its offset is out of range: only its places
    };

    int track = 0;
    Walk walk = Walk::Walked;
    int sameAs = -1;
    std::vector<std::array<std::uint8_t, 4>> ids;  // C, H, R, N in stored order
    std::vector<Join> joins;
    long unlisted = 0;  // records the report no longer lists
    std::vector<Place> places;
};

// Hears each track's report as the scan finishes it, none kept by the scan:
// those of tracks that are not walked come first.
class ScanListener {
public:
    virtual ~ScanListener() = default;
    virtual void track(const TrackReport& report) = 0;
    // True once what is heard can no longer be written: the scan stops.
    virtual bool stopped() const { return false; }
};

// Hears the records of each track as the scan walks it, for what else the
// run builds of the disk (its picture, a side of a diff), so that no track is
// walked twice. Tracks come in the order of the table.
class TrackVisitor {
public:
    virtual ~TrackVisitor() = default;
    // The walk of `track` begins: its records from `boundary` on stand where
    // another track starts.
    virtual void beginTrack(int track, std::uint64_t boundary) = 0;
    virtual void record(const WalkedRecord& record, const WalkedRecord* firstCopy) = 0;
    // `track` starts where the walked `sameAs` does: its walk is that one.
    virtual void sharedTrack(int track, int sameAs) = 0;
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

// What one disk holds and what is odd about it, from its header and each track
// walked once (tracks that start at the same place, once for all).
struct DiskScan {
    int tracksPresent = 0;
    long records = 0;
    AnomalyTally anomalies;
    // For each track, the position from which its walk runs on over the
    // records of another track (UINT64_MAX where it does not).
    std::uint64_t runOnFrom[kTrackCount];
    // What the reader reads of the disk, whatever the file around it: SHA-1
    // of the media type and, for each track walked, in the order of the
    // track table, its number and the SHA-1 of its records in stored order
    // (each one's C, H, R, N, deleted-data byte, status, the length of its
    // data in the file as 4 bytes, low first, and the data).
    std::array<std::uint8_t, 20> content{};
    long uniformRecords = 0;                 // whose data is one byte repeated
    std::array<bool, kTrackCount> walked{};  // the tracks the scan walked, or whose walk it shared
    bool stopped = false;                    // the listener stopped it before the end
};

// The current disk of `reader`, whose header says `head`, in a file of
// `readableSize` bytes as far as the reader reads it. With a listener,
// `listed` says which records earlier walks of the report listed, and takes
// those this scan lists.
// `fileSize`: where the file ends, where that is past what can be read (a
// member kept in part; UINT64_MAX where that is not known), else 0.
// `visitor` hears every record walked. `searched`: the tracks whose sectors
// are searched for after the scan (those of the files of a disk d88cut
// cuts), so the reader keeps every record walked on them; on the others a
// track's records are kept only from where the next track starts.
using SearchedTracks = std::bitset<kTrackCount>;
DiskScan scanDisk(D88Image& reader, const DiskHead& head, std::uint64_t readableSize, ScanListener* listener,
                  ListedRecords* listed = nullptr, std::uint64_t fileSize = 0, TrackVisitor* visitor = nullptr,
                  const SearchedTracks& searched = SearchedTracks().set());

// "track 20 (C 10, H 0, R 7, N 1)".
std::string placeOf(int track, const SectorHeader& header);

#endif
