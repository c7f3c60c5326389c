#ifndef TOOL_D88INFO_PICTURE_DISK_MAP_H
#define TOOL_D88INFO_PICTURE_DISK_MAP_H

#include <string>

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

// A picture of the current disk of `reader` as SVG: one row a track of the
// table (cylinder and head) up to the last one it names, one cell a record in
// stored order, each record drawn once (a walk that meets records an earlier
// row drew says so in its row, and draws on from where they end), coloured and patterned by its state (colours that
// colour-blind eyes tell apart, and a pattern for each), an absent track as
// an empty row, and the cells of each file of `disk` outlined and labelled
// with the file's name. Each cell names its C, H, R, N, size and status in a
// title (hover) and in data- attributes, and takes the keyboard's focus.
// `scan` says which tracks the check walked; `title` heads the picture.
std::string drawDiskMap(D88Image& reader, const DiskFacts& disk, const DiskScan& scan, const std::string& title);

// A disk's picture and the name of its file (map_files.h).
struct DiskMap {
    std::string name, svg;
};

#endif
