#ifndef TOOL_D88INFO_SCAN_IMAGE_FACTS_H
#define TOOL_D88INFO_SCAN_IMAGE_FACTS_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diskfs/file_system.h"
#include "tool/common/recognition.h"
#include "tool/d88info/identity/dat_catalog.h"
#include "tool/d88info/identity/fingerprint.h"
#include "tool/d88info/scan/anomaly_tally.h"
#include "tool/d88info/text/source_chain.h"

// What d88info says about an image, gathered as it is read and handed to the
// writer of the text or of the JSON, so that the two never disagree.

// The two verdicts, named apart everywhere. The dump's, of a disk or an
// image: damaged where an anomaly of class damage is on it (a flagged sector
// among them), or a file d88cut cuts from it is short or missing; else
// notes where anything is odd about it; else sound. The cut's: only for what
// d88cut writes, damaged where a disk it cuts has damage or a file of it is
// not whole (what --check judges); none where no disk is cut.
enum class DumpVerdict { Sound, Notes, Damaged };
enum class CutVerdict { None, Sound, Damaged };
const char* verdictName(DumpVerdict verdict);
// "sound", "damaged", or nullptr for None.
const char* verdictName(CutVerdict verdict);
DumpVerdict worse(DumpVerdict a, DumpVerdict b);
CutVerdict worse(CutVerdict a, CutVerdict b);
// Of anomalies alone.
DumpVerdict verdictOf(const AnomalyTally& anomalies);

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
    std::vector<std::uint64_t> recordPositions;  // of the records its sectors are read from, in order
};

// What the header says, known before the disk's tracks are walked.
struct DiskHead {
    int index = 0;
    std::int64_t offset = 0;
    const std::uint8_t* header = nullptr;  // its 688 bytes, as the reader's directory read them
    std::uint32_t sizeField = 0;
    std::string nameBytes;    // as stored, up to 17 bytes
    std::string nameText;     // the name read as Shift_JIS, as UTF-8
    bool nameIsText = false;  // valid Shift_JIS (ASCII is) with no control character
    int mediaType = 0;
    std::uint8_t writeProtect = 0;  // the byte; not 0 where protected
};
// Disk `index` at `offset`, from its header.
DiskHead diskHeadOf(int index, std::int64_t offset, const std::uint8_t* header);

// And what the walk of its tracks and the reads of its files found.
struct DiskFacts {
    DiskHead head;
    int tracksPresent = 0;
    long records = 0;
    AnomalyTally anomalies;
    int bootSum = 0;
    int recognisedAs = kNotHandled;  // index of kKnownDisks by the sum
    int handledAs = kNotHandled;     // by the sum or the letter
    bool forced = false;
    std::vector<FileFacts> files;
    bool readFailed = false;  // a read of the image failed while this disk was checked
    Fingerprint fingerprint;  // of the disk's bytes, from its header to its size field, cut at the end of the file
    std::array<std::uint8_t, 20> content{};  // what the reader reads of it (DiskScan::content)
    long uniformRecords = 0;                 // records whose data is one byte repeated
    // With DATs, for a disk of a file of several: the entries its own bytes
    // match, and those of its size whose hash differs.
    bool datsMatched = false;
    std::vector<DatCatalog::Match> datMatches, datSameSize;
    std::string mapName;  // with --map: the file that holds its picture
    // With --files: its file system, as read (no system where it is unknown).
    std::shared_ptr<const FileSystemListing> fileSystem;
    // With --files and --map: its files' names and the records their
    // sectors are read from, for the picture's outlines.
    std::vector<FileFacts> systemFiles;

    // The files a picture outlines: those d88cut cuts, then the file system's.
    std::vector<const FileFacts*> mappedFiles() const;

    // Damage that --check counts: on a disk that d88cut cuts, or a file of it
    // that is short or missing.
    bool damaged() const;
    DumpVerdict dumpVerdict() const;
    CutVerdict cutVerdict() const;
};

struct ImageHead {
    SourceChain source;  // where the image was found
    std::string path;    // the source's bytes, joined
    int diskCount = 0;
    AnomalyTally anomalies;
};

// What is known once the whole image is read.
struct ImageEnd {
    bool damaged = false;  // the cut's verdict is damaged (what --check judges)
    DumpVerdict verdict = DumpVerdict::Sound;
    CutVerdict cut = CutVerdict::None;
    int readError = 0;    // the system's reason for the first read that failed, or 0
    std::string changed;  // how the file changed while it was read, or nothing
    Fingerprint fingerprint;
    bool datsGiven = false;
    std::string nameHere;  // the image's own name: its source's last part, as stored
    std::vector<DatCatalog::Match> datMatches, datSameSize;
};

#endif
