#include "tool/d88info/picture/disk_map.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <vector>

#include "d88/d88_image.h"
#include "d88/d88_layout.h"
#include "d88/d88_meanings.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/scan/anomaly_tally.h"
#include "tool/d88info/text/text_format.h"

namespace {

// The picture's measures, in pixels.
constexpr int kMargin = 8;
constexpr int kLabelWidth = 132;  // "track 163 (C 81, H 1)"
constexpr int kCell = 12;
constexpr int kPitch = kCell + 2;
constexpr int kRowHeight = kCell + 12;  // the cells, and a band below for the files' names
constexpr int kLegendRow = 16;

struct StateLook {
    CellState state;
    const char* name;    // the data-state and the pattern's id
    const char* colour;  // Okabe and Ito's palette, which colour-blind eyes tell apart
    const char* marks;   // the pattern drawn over the colour, so that no colour stands alone
    const char* legend;
};

constexpr StateLook kLooks[] = {
    {CellState::Sound, "sound", "#009E73", "", "sound"},
    {CellState::Deleted, "deleted", "#56B4E9", "<circle cx='3' cy='3' r='1.2' fill='#000'/>", "deleted data"},
    {CellState::IdCrc, "id-crc", "#D55E00", "<path d='M0,0L6,6M6,0L0,6' stroke='#000' stroke-width='1'/>",
     "ID CRC error"},
    {CellState::DataCrc, "data-crc", "#E69F00", "<path d='M0,6L6,0' stroke='#000' stroke-width='1'/>",
     "data CRC error"},
    {CellState::NoMark, "no-mark", "#CC79A7", "<path d='M0,3H6' stroke='#000' stroke-width='1'/>",
     "no address or data mark"},
    {CellState::OtherError, "other-error", "#882255", "<path d='M0,0H3V3H0ZM3,3H6V6H3Z' fill='#fff'/>",
     "other error status"},
    {CellState::Duplicate, "duplicate", "#F0E442", "<path d='M3,0V6' stroke='#000' stroke-width='1'/>", "duplicate ID"},
    {CellState::RunOn, "run-on", "#BBBBBB", "<path d='M0,0L6,6' stroke='#fff' stroke-width='1.5'/>",
     "outside the size, or run on from another track"},
};

const StateLook& lookOf(CellState state) {
    for (const StateLook& look : kLooks) {
        if (look.state == state) return look;
    }
    return kLooks[0];
}

// Text as XML takes it: the five marked characters escaped, and control
// bytes written as \xHH (the callers hand shown text: printable UTF-8, or
// escaped already).
std::string xmlText(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += format("\\x%02X", byte);
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

struct Cell {
    SectorHeader header;
    CellState state;
    std::vector<int> files;  // indexes into the disk's files
};

struct Row {
    int track = 0;
    enum class Kind { Walked, Absent, NotRead } kind = Kind::Absent;
    std::vector<Cell> cells;
    long beyond = 0;       // records past the cells shown
    long outside = 0;      // records outside the disk, which its picture does not draw
    long joined = 0;       // records an earlier row drew
    int joinedTrack = -1;  // the row that drew the first of them
};

CellState stateOf(const WalkedRecord& record, const WalkedRecord* firstCopy, bool outside) {
    const SectorHeader& h = record.header;
    if (outside) return CellState::RunOn;
    if (firstCopy != nullptr) return CellState::Duplicate;
    switch (h.status) {
        case 0xA0:
            return CellState::IdCrc;
        case 0xB0:
            return CellState::DataCrc;
        case 0xE0:
        case 0xF0:
            return CellState::NoMark;
        default:
            break;
    }
    if (statusIsError(h.status)) return CellState::OtherError;
    if (h.deleted != 0 || h.status == kDeletedDataStatus) return CellState::Deleted;
    return CellState::Sound;
}

std::vector<Row> rowsOf(D88Image& reader, const DiskFacts& disk, const DiskScan& scan) {
    // Which file reads each record, by the record's place in the file.
    std::vector<std::pair<std::uint64_t, int>> fileRecords;
    for (std::size_t i = 0; i < disk.files.size(); ++i) {
        for (const std::uint64_t at : disk.files[i].recordPositions) fileRecords.push_back({at, static_cast<int>(i)});
    }
    std::sort(fileRecords.begin(), fileRecords.end());
    int last = -1;
    for (int track = 0; track < kTrackCount; ++track) {
        if (DiskHeader::trackOffset(disk.head.header, track) != 0) last = track;
    }
    const auto diskStart = static_cast<std::uint64_t>(disk.head.offset);
    const std::uint64_t diskEnd = diskStart + disk.head.sizeField;
    // The track that drew each record, by its place in the file.
    KeyedTable drawnBy;
    std::size_t cellsLeft = kMaxPictureCells;
    std::vector<Row> rows;
    for (int track = 0; track <= last; ++track) {
        Row row;
        row.track = track;
        if (!scan.walked[static_cast<std::size_t>(track)]) {
            row.kind =
                reader.trackPlace(track) == D88Image::TrackPlace::Absent ? Row::Kind::Absent : Row::Kind::NotRead;
            rows.push_back(std::move(row));
            continue;
        }
        row.kind = Row::Kind::Walked;
        VisitorOf visitor([&](const WalkedRecord& record, const WalkedRecord* firstCopy) {
            // A walk that runs on out of the disk: the records there are
            // another disk's, or none, and would make the picture grow with
            // the file around the disk.
            if (record.headerPosition < diskStart || record.headerPosition >= diskEnd) {
                ++row.outside;
                return true;
            }
            const std::uint64_t by = drawnBy.find(record.headerPosition);
            if (by != KeyedTable::kNoValue) {
                if (row.joinedTrack < 0) row.joinedTrack = static_cast<int>(by);
                ++row.joined;
                return true;
            }
            if (row.cells.size() == static_cast<std::size_t>(kMaxCellsInRow) || cellsLeft == 0) {
                ++row.beyond;
                return true;
            }
            // Without memory for the table a record may be drawn twice; the
            // cells are bounded all the same.
            drawnBy.put(record.headerPosition, static_cast<std::uint64_t>(track));
            --cellsLeft;
            const bool runOn = record.headerPosition >= scan.runOnFrom[track];
            Cell cell{record.header, stateOf(record, firstCopy, runOn), {}};
            auto at =
                std::lower_bound(fileRecords.begin(), fileRecords.end(), std::make_pair(record.headerPosition, 0));
            for (; at != fileRecords.end() && at->first == record.headerPosition; ++at)
                cell.files.push_back(at->second);
            row.cells.push_back(std::move(cell));
            return true;
        });
        reader.walkTrack(track, visitor);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string cellText(int track, const Cell& cell, const DiskFacts& disk) {
    const SectorHeader& h = cell.header;
    const char* meaning = statusMeaning(h.status);
    std::string text = format("track %d: C %d, H %d, R %d, N %d, %d bytes, status 0x%02X", track, h.c, h.h, h.r, h.n,
                              h.dataSize, h.status);
    if (meaning != nullptr) text += std::string(" ") + meaning;
    if (h.deleted != 0) text += format(", deleted-data byte 0x%02X", h.deleted);
    text += std::string(": ") + lookOf(cell.state).legend;
    for (const int f : cell.files) text += "; " + disk.files[static_cast<std::size_t>(f)].name;
    return text;
}

}  // namespace

std::string drawDiskMap(D88Image& reader, const DiskFacts& disk, const DiskScan& scan, const std::string& title) {
    const std::vector<Row> rows = rowsOf(reader, disk, scan);
    std::size_t widest = 0;
    // Room after the cells for what a row says of the records it does not draw.
    for (const Row& row : rows) {
        widest = std::max(widest, row.cells.size() + (row.beyond > 0 ? 4 : 0) + (row.joined > 0 ? 16 : 0) +
                                      (row.outside > 0 ? 14 : 0));
    }
    const int legendTop = kMargin + 20;
    const int legendRows = static_cast<int>(sizeof kLooks / sizeof kLooks[0]) + 2;
    const int rowsTop = legendTop + legendRows * kLegendRow + 8;
    const int width = kMargin * 2 + kLabelWidth + std::max<int>(static_cast<int>(widest) * kPitch, 260);
    const int height = rowsTop + static_cast<int>(rows.size()) * kRowHeight + kMargin;

    std::string svg = format(
        "<svg xmlns='http://www.w3.org/2000/svg' width='%d' height='%d' viewBox='0 0 %d %d' role='img' "
        "class='disk-map' font-family='sans-serif' font-size='10'>\n",
        width, height, width, height);
    svg += "<title>" + xmlText(title) + "</title>\n<defs>\n";
    for (const StateLook& look : kLooks) {
        svg += format(
            "<pattern id='m-%s' width='6' height='6' patternUnits='userSpaceOnUse'>"
            "<rect width='6' height='6' fill='%s'/>%s</pattern>\n",
            look.name, look.colour, look.marks);
    }
    svg += "</defs>\n<rect width='100%' height='100%' fill='#fff'/>\n";
    svg += format("<text x='%d' y='%d' font-size='12' font-weight='bold'>", kMargin, kMargin + 10) + xmlText(title) +
           "</text>\n<g class='legend'>\n";
    int y = legendTop;
    for (const StateLook& look : kLooks) {
        svg += format(
            "<rect x='%d' y='%d' width='%d' height='%d' fill='url(#m-%s)' stroke='#000' stroke-width='0.5'/>"
            "<text x='%d' y='%d'>%s</text>\n",
            kMargin, y, kCell, kCell, look.name, kMargin + kCell + 6, y + 10, look.legend);
        y += kLegendRow;
    }
    svg += format(
        "<rect x='%d' y='%d' width='%d' height='%d' fill='none' stroke='#000' stroke-dasharray='2,2'/>"
        "<text x='%d' y='%d'>absent track, or one that is not read</text>\n",
        kMargin, y, kCell, kCell, kMargin + kCell + 6, y + 10);
    y += kLegendRow;
    svg += format(
        "<rect x='%d' y='%d' width='%d' height='%d' fill='none' stroke='#000' stroke-width='2'/>"
        "<text x='%d' y='%d'>the sectors of a file, with its name below</text>\n</g>\n",
        kMargin, y, kCell, kCell, kMargin + kCell + 6, y + 10);

    const int cellsLeft = kMargin + kLabelWidth;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const int top = rowsTop + static_cast<int>(i) * kRowHeight;
        svg += format("<g class='track' data-track='%d'><text x='%d' y='%d'>track %d (C %d, H %d)</text>\n", row.track,
                      kMargin, top + 10, row.track, cylinderOfTrack(row.track), headOfTrack(row.track));
        if (row.kind != Row::Kind::Walked) {
            const char* why = row.kind == Row::Kind::Absent ? "absent" : "not read: its offset is out of range";
            svg += format(
                "<rect class='absent' x='%d' y='%d' width='%d' height='%d' fill='none' stroke='#000' "
                "stroke-dasharray='2,2'/><text x='%d' y='%d' fill='#555'>%s</text></g>\n",
                cellsLeft, top, 16 * kPitch - 2, kCell, cellsLeft + 4, top + 10, why);
            continue;
        }
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            const Cell& cell = row.cells[k];
            const SectorHeader& h = cell.header;
            const StateLook& look = lookOf(cell.state);
            std::string files;
            for (const int f : cell.files)
                files += (files.empty() ? "" : " ") + disk.files[static_cast<std::size_t>(f)].name;
            svg += format(
                       "<rect class='cell' x='%d' y='%d' width='%d' height='%d' fill='url(#m-%s)' stroke='#000' "
                       "stroke-width='0.5' tabindex='0' data-state='%s' data-c='%d' data-h='%d' data-r='%d' "
                       "data-n='%d' data-size='%d' data-status='%d' data-file='%s'><title>",
                       cellsLeft + static_cast<int>(k) * kPitch, top, kCell, kCell, look.name, look.name, h.c, h.h, h.r,
                       h.n, h.dataSize, h.status, files.c_str()) +
                   xmlText(cellText(row.track, cell, disk)) + "</title></rect>\n";
        }
        int noteAt = cellsLeft + static_cast<int>(row.cells.size()) * kPitch;
        if (row.beyond > 0) {
            svg += format("<text x='%d' y='%d'>+%ld more</text>\n", noteAt, top + 10, row.beyond);
            noteAt += 4 * kPitch;
        }
        if (row.joined > 0) {
            svg += format("<text class='joined' x='%d' y='%d'>%ld record%s drawn in track %d's row</text>\n", noteAt,
                          top + 10, row.joined, row.joined == 1 ? "" : "s", row.joinedTrack);
            noteAt += 16 * kPitch;
        }
        if (row.outside > 0) {
            svg += format("<text class='outside' x='%d' y='%d'>%ld record%s outside the disk</text>\n", noteAt,
                          top + 10, row.outside, row.outside == 1 ? "" : "s");
        }
        // Each file's runs of neighbouring cells in the row, outlined; its
        // name under the first.
        for (std::size_t f = 0; f < disk.files.size(); ++f) {
            bool named = false;
            for (std::size_t k = 0; k < row.cells.size();) {
                const auto holds = [&](std::size_t at) {
                    const std::vector<int>& of = row.cells[at].files;
                    return std::find(of.begin(), of.end(), static_cast<int>(f)) != of.end();
                };
                if (!holds(k)) {
                    ++k;
                    continue;
                }
                std::size_t end = k;
                while (end < row.cells.size() && holds(end)) ++end;
                const int x = cellsLeft + static_cast<int>(k) * kPitch;
                svg += format(
                    "<rect class='file' data-file='%s' x='%d' y='%d' width='%d' height='%d' fill='none' "
                    "stroke='#000' stroke-width='2' pointer-events='none'/>\n",
                    disk.files[f].name.c_str(), x - 1, top - 1, static_cast<int>(end - k) * kPitch - 1, kCell + 2);
                if (!named) {
                    svg += format("<text class='file-name' x='%d' y='%d' font-size='9'>%s</text>\n", x,
                                  top + kCell + 10, disk.files[f].name.c_str());
                    named = true;
                }
                k = end;
            }
        }
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}
