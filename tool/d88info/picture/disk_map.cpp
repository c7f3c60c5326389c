/*
 * Draws one disk as an SVG picture in two stages. First the scan's walk feeds `MapRows` track by
 * track, which settles for each record whether its row gets a cell for it, counts it as drawn
 * already, or counts it as past the limit. Then `drawDiskMap` joins those rows with the disk's
 * track table and its files, and writes the text from top to bottom: patterns, legend, rows. The
 * walk has to be over before drawing starts, and the reader must still be on the same disk, since
 * both stages ask it about tracks. A record is known throughout by the place of its header in the
 * file.
 */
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
// The two pixels between cells leave room for a file's outline, whose stroke is two pixels wide.
constexpr int kPitch = kCell + 2;
constexpr int kRowHeight = kCell + 12;  // the cells, and a band below for the files' names
constexpr int kLegendRow = 16;

// `name` serves twice: as a cell's data-state, and after "m-" as the id of the pattern that fills
// it, so it must be unique and fit for an XML id.
struct StateLook {
    CellState state;
    const char* name;    // the data-state and the pattern's id
    const char* colour;  // Okabe and Ito's palette, which colour-blind eyes tell apart
    const char* marks;   // the pattern drawn over the colour, so that no colour stands alone
    const char* legend;
};

// The legend follows this order and its height follows the length of the table. A new `CellState`
// needs an entry here, or `lookOf` draws it as sound. `marks` goes into the SVG unescaped, so it
// must be well-formed XML.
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
    // Reached only by a state that has no entry in the table.
    return kLooks[0];
}

// Text as XML takes it: the five marked characters escaped, and control
// bytes written as \xHH (the callers hand shown text: printable UTF-8, or
// escaped already).
std::string xmlText(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        // Where `char` is signed, a byte of a multi-byte UTF-8 character is negative and would
        // pass for a control below; as unsigned it is 0x80 or more and is copied as it is.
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
                // XML 1.0 has no way to hold most control characters, even as references. A tab
                // comes out as the four characters \x09, and a NUL as \x00, so the result can be
                // handed to `format` as a C string without being cut short.
                if (byte < 0x20 || byte == 0x7F) {
                    out += format("\\x%02X", byte);
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

using Cell = MapRows::Cell;

// A row of the picture. `walk` points into the caller's `MapRows`, which must outlive it, and is
// null unless `kind` is `Walked`.
struct Row {
    int track = 0;
    enum class Kind { Walked, Absent, NotRead } kind = Kind::Absent;
    const MapRows::Row* walk = nullptr;  // of a walked track
};

// The first test that holds wins, so the order is the ranking: a record outside the track's bounds
// is run-on even if it is also a duplicate, and one with status 0xB0 and a deleted-data byte shows
// as a data CRC error. Of `firstCopy` only its presence counts.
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

// Rows run without gaps from track 0 to the last one with a nonzero offset, so a row's index is
// its track number. With offsets for tracks 0, 1 and 4 there are five rows, 2 and 3 among them;
// with none there are no rows.
std::vector<Row> rowsOf(D88Image& reader, const DiskFacts& disk, const DiskScan& scan, const MapRows& walks) {
    int last = -1;
    for (int track = 0; track < kTrackCount; ++track) {
        if (DiskHeader::trackOffset(disk.head.header, track) != 0) last = track;
    }
    std::vector<Row> rows;
    for (int track = 0; track <= last; ++track) {
        Row row;
        row.track = track;
        if (scan.walked[static_cast<std::size_t>(track)]) {
            row.kind = Row::Kind::Walked;
            row.walk = &walks.row(track);
        } else {
            row.kind =
                reader.trackPlace(track) == D88Image::TrackPlace::Absent ? Row::Kind::Absent : Row::Kind::NotRead;
        }
        rows.push_back(row);
    }
    return rows;
}

// Which files of a disk read each record, by the record's place in the file.
class FilesByRecord {
public:
    // Pairs sort by position first and file index second, which is what lets `at` search by
    // position and return the indexes in ascending order.
    explicit FilesByRecord(const std::vector<const FileFacts*>& files) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            for (const std::uint64_t at : files[i]->recordPositions) records_.push_back({at, static_cast<int>(i)});
        }
        std::sort(records_.begin(), records_.end());
    }
    // In the order of the disk's files.
    std::vector<int> at(std::uint64_t position) const {
        std::vector<int> files;
        // Index 0 is the lowest there is, so the search lands on the first pair of this position,
        // or past the place where it would be.
        auto it = std::lower_bound(records_.begin(), records_.end(), std::make_pair(position, 0));
        for (; it != records_.end() && it->first == position; ++it) files.push_back(it->second);
        return files;
    }

private:
    std::vector<std::pair<std::uint64_t, int>> records_;
};

// The hover text of a cell, not yet escaped: the caller passes it through `xmlText`. `files` holds
// indexes into `named`, so both must come from the same list.
std::string cellText(int track, const Cell& cell, const std::vector<int>& files,
                     const std::vector<const FileFacts*>& named) {
    const SectorHeader& h = cell.header;
    const char* meaning = statusMeaning(h.status);
    std::string text = format("track %d: C %d, H %d, R %d, N %d, %d bytes, status 0x%02X", track, h.c, h.h, h.r, h.n,
                              h.dataSize, h.status);
    if (meaning != nullptr) text += std::string(" ") + meaning;
    if (h.deleted != 0) text += format(", deleted-data byte 0x%02X", h.deleted);
    text += std::string(": ") + lookOf(cell.state).legend;
    for (const int f : files) text += "; " + named[static_cast<std::size_t>(f)]->name;
    return text;
}

}  // namespace

MapRows::MapRows(D88Image& reader) : reader_(reader) {}

// Has to come before the track's records: `record` writes to the row of `track_`, which starts at
// -1.
void MapRows::beginTrack(int track, std::uint64_t boundary) {
    track_ = track;
    boundaries_[static_cast<std::size_t>(track)] = boundary;
}

// Each record ends in one of three ways: joined (a row drew it already), beyond (no cell left for
// it), or a new cell.
void MapRows::record(const WalkedRecord& record, const WalkedRecord* firstCopy) {
    // The reader hands on no record outside the disk: the picture never
    // grows with the file around it.
    Row& row = rows_[static_cast<std::size_t>(track_)];
    const std::uint64_t by = drawnBy_.find(record.headerPosition);
    if (by != KeyedTable::kNoValue) {
        if (row.joinedTrack < 0) row.joinedTrack = static_cast<int>(by);
        if (row.firstDrawer < 0) row.firstDrawer = static_cast<int>(by);
        ++row.joined;
        return;
    }
    // Two limits apply, one for the row and one shared by the whole picture. A record turned away
    // here is not entered in `drawnBy_`, so a later row that meets it can still draw it.
    if (row.cells.size() == static_cast<std::size_t>(kMaxCellsInRow) || cellsLeft_ == 0) {
        ++row.beyond;
        return;
    }
    // Without memory for the table a record may be drawn twice; the cells
    // are bounded all the same.
    drawnBy_.put(record.headerPosition, static_cast<std::uint64_t>(track_));
    if (row.firstDrawer < 0) row.firstDrawer = track_;
    --cellsLeft_;
    // A header at or past the track's boundary makes the record run-on, whatever its status.
    row.cells.push_back(
        {record.header,
         stateOf(record, firstCopy, record.headerPosition >= boundaries_[static_cast<std::size_t>(track_)]),
         record.headerPosition});
}

// A track with the same walk as `sameAs` normally needs no second walk, as its counts follow from
// the first row: 10 cells and 6 joined records there make 16 joined here. `sameAs` must have been
// walked before.
void MapRows::sharedTrack(int track, int sameAs) {
    const Row& first = rows_[static_cast<std::size_t>(sameAs)];
    Row& row = rows_[static_cast<std::size_t>(track)];
    if (first.beyond == 0) {
        // Every record of the walk is drawn, in its first row or an earlier one.
        row.joined = static_cast<long>(first.cells.size()) + first.joined;
        row.joinedTrack = first.firstDrawer;
        row.firstDrawer = first.firstDrawer;
        return;
    }
    // Records its first row left undrawn may be drawn in this one.
    beginTrack(track, boundaries_[static_cast<std::size_t>(sameAs)]);
    // The lambda's parameter hides the method of the same name, hence `this->`. Records the first
    // row drew are found in `drawnBy_` and counted as joined; the ones it left out get cells here
    // while the limits allow. The boundary copied above gives them the same states as in the first
    // row.
    VisitorOf visitor([this](const WalkedRecord& record, const WalkedRecord* firstCopy) {
        this->record(record, firstCopy);
        return true;
    });
    reader_.walkTrack(track, visitor);
}

std::string drawDiskMap(D88Image& reader, const DiskFacts& disk, const DiskScan& scan, const MapRows& walks,
                        const std::string& title) {
    const std::vector<Row> rows = rowsOf(reader, disk, scan, walks);
    // The file numbers used from here on are indexes into this list.
    const std::vector<const FileFacts*> mapped = disk.mappedFiles();
    const FilesByRecord filesBy(mapped);
    std::size_t widest = 0;
    // Room after the cells for what a row says of the records it does not draw.
    for (const Row& row : rows) {
        if (row.walk == nullptr) continue;
        const MapRows::Row& walk = *row.walk;
        // Counted in cells: 4 for the "+N more" note and 16 for the joined one. A row of 30 cells
        // with both notes takes 50, or 700 pixels. The notes below are placed by the same 4, so
        // change them together.
        widest = std::max(widest, walk.cells.size() + (walk.beyond > 0 ? 4 : 0) + (walk.joined > 0 ? 16 : 0));
    }
    const int legendTop = kMargin + 20;
    // The two extra rows are the entries written by hand after the loop: the absent track and the
    // file outline.
    const int legendRows = static_cast<int>(sizeof kLooks / sizeof kLooks[0]) + 2;
    const int rowsTop = legendTop + legendRows * kLegendRow + 8;
    // The minimum of 260 keeps room for the legend's texts and the empty box of an absent track
    // when rows are short or there are none.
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
    // Appended without `format`, so the percent signs stand single.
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

    // An x position in pixels, unlike the count `cellsLeft_` of `MapRows`.
    const int cellsLeft = kMargin + kLabelWidth;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const int top = rowsTop + static_cast<int>(i) * kRowHeight;
        svg += format("<g class='track' data-track='%d'><text x='%d' y='%d'>track %d (C %d, H %d)</text>\n", row.track,
                      kMargin, top + 10, row.track, cylinderOfTrack(row.track), headOfTrack(row.track));
        // These rows have no walk to read, so they close their group here and skip the rest.
        if (row.kind != Row::Kind::Walked) {
            const char* why = row.kind == Row::Kind::Absent ? "absent" : "not read: its offset is out of range";
            svg += format(
                "<rect class='absent' x='%d' y='%d' width='%d' height='%d' fill='none' stroke='#000' "
                "stroke-dasharray='2,2'/><text x='%d' y='%d' fill='#555'>%s</text></g>\n",
                cellsLeft, top, 16 * kPitch - 2, kCell, cellsLeft + 4, top + 10, why);
            continue;
        }
        const MapRows::Row& walk = *row.walk;
        // Runs parallel to `walk.cells`: entry k lists the files that read cell k, for the cell's
        // own text and for the outlines further down.
        std::vector<std::vector<int>> cellFiles;
        for (const Cell& cell : walk.cells) cellFiles.push_back(filesBy.at(cell.position));
        for (std::size_t k = 0; k < walk.cells.size(); ++k) {
            const Cell& cell = walk.cells[k];
            const SectorHeader& h = cell.header;
            const StateLook& look = lookOf(cell.state);
            std::string files;
            for (const int f : cellFiles[k])
                files += (files.empty() ? "" : " ") + xmlText(mapped[static_cast<std::size_t>(f)]->name);
            svg += format(
                       "<rect class='cell' x='%d' y='%d' width='%d' height='%d' fill='url(#m-%s)' stroke='#000' "
                       "stroke-width='0.5' tabindex='0' data-state='%s' data-c='%d' data-h='%d' data-r='%d' "
                       "data-n='%d' data-size='%d' data-status='%d' data-file='%s'><title>",
                       cellsLeft + static_cast<int>(k) * kPitch, top, kCell, kCell, look.name, look.name, h.c, h.h, h.r,
                       h.n, h.dataSize, h.status, files.c_str()) +
                   xmlText(cellText(row.track, cell, cellFiles[k], mapped)) + "</title></rect>\n";
        }
        int noteAt = cellsLeft + static_cast<int>(walk.cells.size()) * kPitch;
        if (walk.beyond > 0) {
            svg += format("<text x='%d' y='%d'>+%ld more</text>\n", noteAt, top + 10, walk.beyond);
            noteAt += 4 * kPitch;
        }
        if (walk.joined > 0) {
            svg += format("<text class='joined' x='%d' y='%d'>%ld record%s drawn in track %d's row</text>\n", noteAt,
                          top + 10, walk.joined, walk.joined == 1 ? "" : "s", walk.joinedTrack);
        }
        // Each file's runs of neighbouring cells in the row, outlined; its
        // name under the first. Only the files the row holds are looked at.
        std::vector<int> inRow;
        for (const std::vector<int>& of : cellFiles) inRow.insert(inRow.end(), of.begin(), of.end());
        std::sort(inRow.begin(), inRow.end());
        // `std::unique` drops only neighbouring equals, so the sort must come first. It also keeps
        // the files in the disk's order.
        inRow.erase(std::unique(inRow.begin(), inRow.end()), inRow.end());
        for (const int held : inRow) {
            const auto f = static_cast<std::size_t>(held);
            const std::string name = xmlText(mapped[f]->name);
            bool named = false;
            // The loop has no step of its own: `k` moves on by one past a cell the file does not
            // hold, or to the end of a run just outlined.
            for (std::size_t k = 0; k < walk.cells.size();) {
                const auto holds = [&](std::size_t at) {
                    const std::vector<int>& of = cellFiles[at];
                    return std::find(of.begin(), of.end(), static_cast<int>(f)) != of.end();
                };
                if (!holds(k)) {
                    ++k;
                    continue;
                }
                std::size_t end = k;
                while (end < walk.cells.size() && holds(end)) ++end;
                const int x = cellsLeft + static_cast<int>(k) * kPitch;
                // For cells 2 to 4, `k` is 2 and `end` 5: the box starts at 167, one pixel before
                // the first cell, and is 41 wide, ending at 208 with the last cell. It lies over
                // the cells, so pointer-events is off to let their hover titles through.
                svg += format(
                    "<rect class='file' data-file='%s' x='%d' y='%d' width='%d' height='%d' fill='none' "
                    "stroke='#000' stroke-width='2' pointer-events='none'/>\n",
                    name.c_str(), x - 1, top - 1, static_cast<int>(end - k) * kPitch - 1, kCell + 2);
                // A file broken into several runs in the row is named under the first one only.
                if (!named) {
                    svg += format("<text class='file-name' x='%d' y='%d' font-size='9'>%s</text>\n", x,
                                  top + kCell + 10, name.c_str());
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
