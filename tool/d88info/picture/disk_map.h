#ifndef TOOL_D88INFO_PICTURE_DISK_MAP_H
#define TOOL_D88INFO_PICTURE_DISK_MAP_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "d88/keyed_table.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/scan/disk_scan.h"
#include "tool/d88info/scan/image_facts.h"

class D88Image;

// The state a record is drawn in, the worst that holds of it.
enum class CellState { Sound, Deleted, IdCrc, DataCrc, NoMark, OtherError, Duplicate, RunOn };

// The most cells a track's row shows, and a picture (info_limits.h); the
// records past them are counted in one more cell, so that no disk makes the
// picture grow without bound.
constexpr int kMaxCellsInRow = static_cast<int>(kMaxRowCells);

// The rows of a disk's picture, built from the scan's walk of each track
// (scanDisk's visitor): one a track walked, each record drawn once, in the
// order the tracks are walked.
class MapRows : public TrackVisitor {
public:
    struct Cell {
        SectorHeader header;
        CellState state;
        std::uint64_t position;  // of the record's header, which says the files it holds
    };
    struct Row {
        std::vector<Cell> cells;
        long beyond = 0;       // records past the cells shown
        long joined = 0;       // records an earlier row drew
        int joinedTrack = -1;  // the row that drew the first of them
        int firstDrawer = -1;  // the row that drew the row's first record in the disk
    };

    // `reader`, on the disk being drawn, walks a shared track again
    // only where the row it shares left records undrawn.
    explicit MapRows(D88Image& reader);

    void beginTrack(int track, std::uint64_t boundary) override;
    void record(const WalkedRecord& record, const WalkedRecord* firstCopy) override;
    void sharedTrack(int track, int sameAs) override;

    // The row of a walked track.
    const Row& row(int track) const { return rows_[static_cast<std::size_t>(track)]; }

private:
    D88Image& reader_;
    KeyedTable drawnBy_;  // the track that drew each record, by its place in the file
    std::size_t cellsLeft_ = kMaxPictureCells;
    int track_ = -1;  // the row being walked
    // Where each walked track's records start to be another track's.
    std::array<std::uint64_t, kTrackCount> boundaries_{};
    std::array<Row, kTrackCount> rows_;
};

// A picture of the current disk of `reader` as SVG: one row a track of the
// table (cylinder and head) up to the last one it names, one cell a record in
// stored order, each record drawn once (a walk that meets records an earlier
// row drew says so in its row, and draws on from where they end), coloured and patterned by its state (colours that
// colour-blind eyes tell apart, and a pattern for each), an absent track as
// an empty row, and the cells of each file of `disk` outlined and labelled
// with the file's name. Each cell names its C, H, R, N, size and status in a
// title (hover) and in data- attributes, and takes the keyboard's focus.
// `scan` says which tracks the check walked, and `rows` what they hold;
// `title` heads the picture.
std::string drawDiskMap(D88Image& reader, const DiskFacts& disk, const DiskScan& scan, const MapRows& rows,
                        const std::string& title);

// A disk's picture and the name of its file (map_files.h).
struct DiskMap {
    std::string name, svg;
};

#endif
