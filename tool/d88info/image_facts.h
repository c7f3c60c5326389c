#ifndef TOOL_D88INFO_IMAGE_FACTS_H
#define TOOL_D88INFO_IMAGE_FACTS_H

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "disk_analysis.h"

class D88Image;

// Everything d88info says about an image, gathered once and then written as
// text or as JSON, so that the two never disagree.

struct SectorPlace {
    int track = 0, c = 0, h = 0, r = 0;
};

struct FlaggedSector {
    SectorPlace place;
    std::uint8_t status = 0;
    std::uint8_t deleted = 0;
};

struct FileFacts {
    std::string name;
    SectorPlace start;
    enum class State { Whole, Short, Missing } state = State::Missing;
    int bytes = 0;                    // written by d88cut
    int length = 0;                   // the catalogue's length
    SectorPlace firstMissingOrShort;  // for a short file
    std::vector<FlaggedSector> flagged;
};

struct DiskFacts {
    int index = 0;
    std::int64_t offset = 0;
    bool headerReadable = false;
    std::uint32_t sizeField = 0;
    std::string nameBytes;    // as stored, up to 16 bytes
    std::string nameText;     // the name read as Shift_JIS, as UTF-8
    bool nameIsText = false;  // valid Shift_JIS (ASCII is) with no control character
    int mediaType = 0;
    bool writeProtected = false;
    int tracksPresent = 0;
    long records = 0;
    std::vector<std::pair<int, std::vector<std::array<std::uint8_t, 4>>>> trackIds;  // with --tracks
    std::vector<Anomaly> anomalies;
    int bootSum = 0;
    int recognisedAs = -1;  // index of kKnownDisks by the sum, or -1
    int handledAs = -1;     // by the sum or the letter, or -1
    bool forced = false;
    std::vector<FileFacts> files;
};

struct ImageFacts {
    std::string path;
    std::vector<Anomaly> anomalies;
    std::vector<DiskFacts> disks;

    // Whether a check of the dump fails: damage on the image, or on a disk
    // that d88cut cuts, or a file of such a disk that is short or missing.
    bool damaged() const;
};

// What the open image holds, read as d88cut reads it; `listTracks` keeps the
// IDs of every track, `forcedDisk` is d88cut's letter (-1 for none).
ImageFacts gatherImageFacts(const char* path, D88Image& reader, bool listTracks, int forcedDisk);

#endif
