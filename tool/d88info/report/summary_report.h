#ifndef TOOL_D88INFO_REPORT_SUMMARY_REPORT_H
#define TOOL_D88INFO_REPORT_SUMMARY_REPORT_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tool/d88info/scan/report_writer.h"

// One image in a line, for --summary, and the totals of a run.
enum class Verdict { Sound, Notes, Damaged, Unreadable };

struct ImageSummary {
    SourceChain source;
    Verdict verdict = Verdict::Sound;  // the dump's, or unreadable
    CutVerdict cut = CutVerdict::None;
    std::string reason;  // for Unreadable: why
    struct Disk {
        int recognisedAs = -1, handledAs = -1;
        std::array<std::uint8_t, 20> content{};
        std::string map;  // with --map: the name of its picture
        DumpVerdict verdict = DumpVerdict::Sound;
        CutVerdict cut = CutVerdict::None;
        // With --files: its file system ("" where unknown), its files and
        // how many of them are not whole.
        bool filesRead = false;
        std::string fileSystem;
        long files = 0, notWhole = 0;
    };
    std::vector<Disk> disks;
    int files = 0, filesWhole = 0;  // of the disks d88cut cuts
    std::uint64_t bytes = 0;        // the image's length
    bool datsGiven = false;
    // The DAT entries the image or a disk of it matches, the image's first;
    // and those of its name and size that another hash tells from it.
    struct Match {
        std::string entry, rom;
        int disk;  // -1 for the image
        bool badDump;
    };
    std::vector<Match> matched, altered;
};

// Gathers an image's summary from what its check hands a writer, and hands
// everything on to `next` (the full report), where there is one.
class SummaryCollector : public ReportWriter {
public:
    SummaryCollector(ImageSummary& into, ReportWriter* next) : into_(into), next_(next) {}

    void beginImage(const ImageHead& head) override;
    void beginDisk(const DiskHead& head) override;
    void endDisk(const DiskFacts& disk) override;
    void endImage(const ImageEnd& end) override;
    void track(const TrackReport& report) override;
    bool stopped() const override { return next_ != nullptr && next_->stopped(); }

private:
    ImageSummary& into_;
    ReportWriter* next_;
};

struct RunTotals {
    long images = 0, disks = 0, sound = 0, notes = 0, damaged = 0, unreadable = 0, skipped = 0;
    long cutDamaged = 0;          // images whose cut is damaged
    long unreadableArchives = 0;  // archives (not images) that could not be read, in whole or in part
    bool datsGiven = false;
    std::vector<DatCatalog::Loaded> dats;  // each DAT given, and the files it gave
    double datSeconds = 0;                 // spent loading them, before any image (not in `seconds`)
    long matched = 0;                      // images that match a DAT entry, or a disk of which does
    std::uint64_t bytes = 0;
    double seconds = 0;
    // With --files: by file system, in the order first met, its disks and
    // the files whole and not whole on them ("unknown": disks of none).
    struct SystemFiles {
        std::string system;
        long disks = 0, whole = 0, notWhole = 0;
    };
    std::vector<SystemFiles> bySystem;  // empty without --files
    void add(const ImageSummary& image);
};

// "damaged    games/set1.zip -> disk/GAME.d88: 1 disk (A); 7 of 9 files whole\n"
std::string summaryText(const ImageSummary& image);
// The same as one line of JSON.
std::string summaryJson(const ImageSummary& image);
std::string totalsText(const RunTotals& totals);
std::string totalsJson(const RunTotals& totals);

#endif
