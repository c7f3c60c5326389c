#ifndef TOOL_D88INFO_DISK_SCAN_H
#define TOOL_D88INFO_DISK_SCAN_H

#include <cstdint>
#include <string>

#include "anomaly_tally.h"
#include "d88_image.h"

// Hears what a scan finds as it finds it: with --tracks, the IDs of every
// track and every place of an anomaly, none of them kept by the scan.
class ScanListener {
public:
    virtual ~ScanListener() = default;
    virtual void beginTrack(int track) = 0;
    virtual void record(const SectorHeader& header) = 0;  // in stored order
    virtual void endTrack() = 0;
    virtual void sharedTrack(int track, int sameAs) = 0;  // walked once, for `sameAs`
    // A place of an anomaly of `track`; those a track's walk finds come after
    // its endTrack, those of tracks that are not walked before any track.
    virtual void place(int track, AnomalyKind kind, AnomalyClass anomalyClass, const std::string& particulars) = 0;
    // True once what is heard can no longer be written: the scan stops.
    virtual bool stopped() const { return false; }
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
DiskScan scanDisk(D88Image& reader, int index, const std::uint8_t* header, std::uint64_t readableSize,
                  ScanListener* listener);

// "track 20 (C 10, H 0, R 7, N 1)".
std::string placeOf(int track, const SectorHeader& header);

#endif
