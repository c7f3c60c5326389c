/*
 * Turns the headers of a D88 image into a list of anomalies, each with a kind, a class and a
 * sentence that carries its numbers. One pass judges the image as a whole, from the first disk's
 * header and the bytes after the last disk. The other judges a single disk: its header fields,
 * then its track table, then the records of its tracks, with the totals of statuses and densities
 * reported at the end. Both return an empty list when the header or file size they start from
 * cannot be had. The track walks share one static buffer, so a record taken from it holds only
 * until the next walk.
 */
#include "disk_analysis.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

using Record = D88Image::TrackRecord;

// Allocated on the first call and kept for the life of the process. Each walk overwrites it from
// the front, so callers use no more than the count that their own walk returned.
std::vector<Record>& walkBuffer() {
    static std::vector<Record> records(D88Image::kMaxTrackRecords);
    return records;
}

// The attribute lets the compiler check the arguments against the pattern, which is argument 1,
// with the values from argument 2 on.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    // vsnprintf never writes past the buffer and always ends it with a zero, so a message holds at
    // most 511 characters.
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string place(int track, const SectorHeader& h) {
    return format("track %d (C %d, H %d, R %d, N %d)", track, h.c, h.h, h.r, h.n);
}

}  // namespace

const char* className(AnomalyClass anomalyClass) { return anomalyClass == AnomalyClass::Damage ? "damage" : "note"; }

// An unlisted type gets the kUnknownMedia array itself, not a copy of its text. analyseDisk
// compares the pointers, so returning another "unknown" literal here would break its test.
const char* mediaName(int media) {
    switch (media) {
        case 0x00:
            return "2D";
        case 0x10:
            return "2DD";
        case 0x20:
            return "2HD";
        case 0x30:
            return "1D";
        case 0x40:
            return "1DD";
        default:
            return kUnknownMedia;
    }
}

// Any other value, 0x00 included, gives nullptr, so callers test the result before they print it.
const char* statusMeaning(std::uint8_t status) {
    switch (status) {
        case 0xA0:
            return "ID CRC error";
        case 0xB0:
            return "data CRC error";
        case 0xE0:
            return "no address mark";
        case 0xF0:
            return "no data mark";
        default:
            return nullptr;
    }
}

std::vector<Anomaly> analyseImage(D88Image& reader) {
    std::vector<Anomaly> found;
    std::uint64_t size = 0;
    if (!reader.imageSize(size)) return found;
    // Sizes from 1 to 687 are reported here, and the return keeps the code below from asking for a
    // header that the file is too short to hold.
    if (size > 0 && size < static_cast<std::uint64_t>(kDiskHeaderSize)) {
        found.push_back({"not-d88", AnomalyClass::Damage,
                         format("the %" PRIu64 "-byte file is shorter than one disk header (688 bytes)", size)});
        return found;
    }
    std::uint8_t header[kDiskHeaderSize];
    if (reader.diskCount() == 0 || !reader.readDiskHeader(0, header)) return found;
    const std::uint32_t sizeField = DiskHeader::diskSize(header);
    // Offsets are held against the file's size, not the size field, because the size field is the
    // value in doubt here.
    bool trackInside = false;
    for (int track = 0; track < kTrackCount; ++track) {
        const std::uint32_t offset = DiskHeader::trackOffset(header, track);
        // The track table starts at 0x20, so a lower offset would point into the fields ahead of
        // it and proves nothing.
        if (offset != 0 && offset >= 0x20 && offset < size) trackInside = true;
    }
    // Both signs are needed. A size field of 0 with a track at 688 in a 10000-byte file still
    // passes as a disk, and so does one that was merely cut short but has a track inside.
    if ((sizeField == 0 || sizeField > size) && !trackInside) {
        found.push_back(
            {"not-d88", AnomalyClass::Damage,
             format("size field %" PRIu32 " is %s the %" PRIu64 "-byte file and no track offset lies inside it",
                    sizeField, sizeField == 0 ? "0 in" : "beyond the end of", size)});
        return found;
    }
    // What follows the last listed disk, when it is no whole disk header.
    const int last = reader.diskCount() - 1;
    std::uint8_t lastHeader[kDiskHeaderSize];
    if (!reader.readDiskHeader(last, lastHeader)) return found;
    // The sum is made in 64 bits, since a 32-bit size field added to the offset of a late disk
    // could pass 4 GiB.
    const std::uint64_t end = static_cast<std::uint64_t>(reader.diskOffsetOf(last)) + DiskHeader::diskSize(lastHeader);
    // A size field of 0 would put the end at the disk's own start, so it is left out. The
    // remainder must be below 688 bytes, which also keeps it within the tail buffer: an end of
    // 1000 in a file of 1128 bytes leaves 128.
    if (DiskHeader::diskSize(lastHeader) != 0 && end < size &&
        size - end < static_cast<std::uint64_t>(kDiskHeaderSize)) {
        std::uint8_t tail[kDiskHeaderSize];
        const std::size_t got = reader.readImageBytes(end, tail, static_cast<std::size_t>(size - end));
        const bool padding1A = std::all_of(tail, tail + got, [](std::uint8_t b) { return b == 0x1A; });
        const bool padding00 = std::all_of(tail, tail + got, [](std::uint8_t b) { return b == 0x00; });
        found.push_back({"trailing-bytes", AnomalyClass::Note,
                         format("%" PRIu64 " bytes after the last disk (at %" PRIu64 ")%s", size - end, end,
                                padding1A   ? ", all 0x1A padding"
                                : padding00 ? ", all 0x00 padding"
                                            : "")});
    }
    return found;
}

// Findings come in a fixed order: header fields, track table, records track by track, then the
// totals over the whole disk.
std::vector<Anomaly> analyseDisk(D88Image& reader, int index) {
    std::vector<Anomaly> found;
    std::uint8_t header[kDiskHeaderSize];
    std::uint64_t size = 0;
    // The walks below take a track number alone and read it from the selected disk, so the
    // selection must succeed first. If any of the three calls fails, nothing is reported.
    if (!reader.readDiskHeader(index, header) || !reader.imageSize(size) || !reader.selectDisk(index)) return found;
    const std::uint64_t offset = static_cast<std::uint64_t>(reader.diskOffsetOf(index));
    const std::uint32_t sizeField = DiskHeader::diskSize(header);

    // With offset 0, size field 1000 and a file of 900 bytes, 100 bytes are reported missing. An
    // end that falls exactly on the file's end is whole.
    if (offset + sizeField > size) {
        found.push_back({"truncated", AnomalyClass::Damage,
                         format("the file ends %" PRIu64 " bytes before this disk's end (offset %" PRIu64
                                " + size field %" PRIu32 ")",
                                offset + sizeField - size, offset, sizeField)});
    }
    if (header[DiskHeader::kWriteProtectOffset] != 0) {
        found.push_back({"write-protected", AnomalyClass::Note,
                         format("write-protect byte 0x%02X", header[DiskHeader::kWriteProtectOffset])});
    }
    const int media = header[DiskHeader::kMediaTypeOffset];
    // A comparison of pointers, not of text; it works because the header's inline array has one
    // address in the whole program.
    if (mediaName(media) == kUnknownMedia)
        found.push_back({"unknown-media", AnomalyClass::Note, format("media type 0x%02X", media)});
    if (std::none_of(header, header + DiskHeader::kNameFieldSize, [](std::uint8_t b) { return b == 0; })) {
        found.push_back({"long-name", AnomalyClass::Note,
                         "no zero byte in the 17 bytes of the name field: the name runs into the reserved bytes"});
    }

    // The track table: when the first present track starts below byte 688,
    // before every other, the header ends there (older tools wrote 160
    // entries) and the entries from there on are track data.
    std::uint32_t firstTrack = UINT32_MAX;
    // The full table is assumed until the first present track proves it shorter.
    int tableEntries = kTrackCount;
    for (int track = 0; track < kTrackCount; ++track) {
        const std::uint32_t at = DiskHeader::trackOffset(header, track);
        if (at == 0) continue;
        // An offset of 0x2A0 is 672, and (672 - 32) / 4 gives 160 entries; 688 would give the full
        // 164. Offsets below 0x20 count as 0 entries, since the unsigned subtraction would wrap.
        const std::uint32_t entriesBefore = at >= 0x20 ? (at - DiskHeader::kTrackTableOffset) / 4 : 0;
        // The entry must itself lie before the data it points to, or it would be part of that
        // data.
        bool first =
            at < static_cast<std::uint32_t>(kDiskHeaderSize) && entriesBefore > static_cast<std::uint32_t>(track);
        // An offset below 688 gives at most 163 entries, so the index stays inside the table.
        // Entries past that limit are not consulted, as they may be track data.
        for (std::uint32_t other = static_cast<std::uint32_t>(track) + 1; first && other < entriesBefore; ++other) {
            const std::uint32_t o = DiskHeader::trackOffset(header, static_cast<int>(other));
            if (o != 0 && o < at) first = false;
        }
        if (first) {
            firstTrack = at;
            tableEntries = static_cast<int>(entriesBefore);
            found.push_back({"short-track-table", AnomalyClass::Note,
                             format("the first track starts at 0x%03" PRIX32 ", below byte 688: the table holds %d "
                                    "entries, and the entries from there on are track data",
                                    firstTrack, tableEntries)});
        }
        // The first nonzero entry settles the matter, whether or not it passed the test.
        break;
    }
    std::uint32_t previous = 0;
    int previousTrack = -1;
    bool orderReported = false;
    for (int track = 0; track < tableEntries; ++track) {
        const std::uint32_t at = DiskHeader::trackOffset(header, track);
        if (at == 0) continue;
        // The order of the tests picks the reason given. firstTrack stays at UINT32_MAX for a full
        // table, so any offset below 688 is inside the header; with a short table, offsets from
        // firstTrack on are allowed.
        const char* why = at < firstTrack && at < static_cast<std::uint32_t>(kDiskHeaderSize) ? "inside the header"
                          : at > sizeField                                                    ? "beyond the size field"
                          : offset + at >= size ? "beyond the end of the file"
                                                : nullptr;
        if (why != nullptr) {
            found.push_back({"track-offset-out-of-range", AnomalyClass::Damage,
                             format("track %d at offset %" PRIu32 ": %s", track, at, why), true});
            // A bad offset never becomes `previous`, so it cannot make the next good track look
            // out of order.
            continue;
        }
        // One report a disk is enough: offsets 5000, 9000, 7000, 6000 report the third track and
        // stay silent on the fourth.
        if (at < previous && !orderReported) {
            found.push_back({"track-order", AnomalyClass::Note,
                             format("track %d (offset %" PRIu32 ") is stored before track %d (offset %" PRIu32 ")",
                                    track, at, previousTrack, previous)});
            orderReported = true;
        }
        previous = at;
        previousTrack = track;
    }

    // Every present track, record by record.
    std::vector<Record>& records = walkBuffer();
    // Counted over the whole disk, and ordered by value, so the lists come out ascending.
    std::map<int, int> densities;
    std::map<int, std::pair<int, std::string>> statuses;  // value: count, first place
    for (int track = 0; track < tableEntries; ++track) {
        D88Image::WalkEnd end;
        const int count = reader.walkTrack(track, records.data(), static_cast<int>(records.size()), end);
        if (count == 0) continue;
        // This refers into the shared buffer and holds until the next track is walked.
        const SectorHeader& lastHeader = records[static_cast<std::size_t>(count - 1)].header;
        // The last record's own count is the measure: 12 records walked with a count of 16 is a
        // track cut short. Other ways for the walk to end are not reported.
        if ((end == D88Image::WalkEnd::EndOfFile || end == D88Image::WalkEnd::CountZero) &&
            count < lastHeader.sectorCount) {
            found.push_back({"track-cut-short", AnomalyClass::Damage,
                             format("track %d: the walk ends (%s) after %d of the %d records its headers declare",
                                    track, end == D88Image::WalkEnd::EndOfFile ? "end of the file" : "count 0", count,
                                    lastHeader.sectorCount),
                             true});
        }
        std::map<int, int> counts;
        std::map<std::uint32_t, std::size_t> seen;  // C H R N: index of the first record
        for (int i = 0; i < count; ++i) {
            const Record& rec = records[static_cast<std::size_t>(i)];
            const SectorHeader& h = rec.header;
            ++counts[h.sectorCount];
            ++densities[h.density];
            // N 1 means 256 bytes and N 2 means 512. Codes above 7 are not judged.
            if (h.n <= 7 && h.dataSize != (128u << h.n)) {
                found.push_back({"size-code-mismatch", AnomalyClass::Note,
                                 format("%s: data size %d, not %d", place(track, h).c_str(), h.dataSize, 128 << h.n),
                                 true});
            }
            // Tracks alternate between the heads, so track 5 is the slot of C 2, H 1.
            if (h.c != track / 2 || h.h != track % 2) {
                found.push_back({"id-slot-mismatch", AnomalyClass::Note,
                                 format("%s in the slot of C %d, H %d", place(track, h).c_str(), track / 2, track % 2),
                                 true});
            }
            // Each field is one byte, so the four fit side by side without overlap: C 1, H 0, R 3,
            // N 1 becomes 0x01000301.
            const std::uint32_t id =
                std::uint32_t{h.c} << 24 | std::uint32_t{h.h} << 16 | std::uint32_t{h.r} << 8 | h.n;
            const auto first = seen.find(id);
            if (first == seen.end()) {
                seen.emplace(id, static_cast<std::size_t>(i));
            } else {
                // `seen` keeps the first holder of an ID, so a third copy is compared with the
                // first one and not with the second.
                const Record& earlier = records[first->second];
                // Each buffer is as long as the data present in the file, so copies of different
                // lengths differ whatever their bytes.
                std::vector<std::uint8_t> a(earlier.dataPresent), b(rec.dataPresent);
                reader.readImageBytes(earlier.headerPosition + kSectorHeaderSize, a.data(), a.size());
                reader.readImageBytes(rec.headerPosition + kSectorHeaderSize, b.data(), b.size());
                found.push_back({"duplicate-id", AnomalyClass::Note,
                                 format("%s twice; the copies' data %s, the first is read", place(track, h).c_str(),
                                        a == b ? "are the same" : "differ"),
                                 true});
            }
            if (h.status != 0) {
                auto& entry = statuses[h.status];
                // The old count is 0 only for the first record with this status, and that record's
                // place is the one kept.
                if (entry.first++ == 0) entry.second = place(track, h);
            }
            if (h.deleted != 0) {
                found.push_back({"deleted-data", AnomalyClass::Note,
                                 format("%s: deleted-data byte 0x%02X", place(track, h).c_str(), h.deleted), true});
            }
        }
        if (counts.size() > 1) {
            std::string list;
            for (const auto& [value, n] : counts) list += format("%s%d on %d", list.empty() ? "" : ", ", value, n);
            found.push_back({"count-mismatch", AnomalyClass::Note,
                             format("track %d: sector counts %s records", track, list.c_str()), true});
        }
    }
    // One finding for each status value, however many records carry it.
    for (const auto& [value, entry] : statuses) {
        const char* meaning = statusMeaning(static_cast<std::uint8_t>(value));
        found.push_back(
            {"sector-status", AnomalyClass::Damage,
             format("%d record%s with status 0x%02X%s%s, the first %s", entry.first, entry.first == 1 ? "" : "s", value,
                    meaning != nullptr ? " " : "", meaning != nullptr ? meaning : "", entry.second.c_str())});
    }
    if (densities.size() > 1) {
        std::string list;
        for (const auto& [value, n] : densities) list += format("%s0x%02X on %d", list.empty() ? "" : ", ", value, n);
        found.push_back({"mixed-density", AnomalyClass::Note, format("density bytes %s records", list.c_str())});
    }
    return found;
}

// Walks the track of the selected disk and compares all four ID fields in stored order, so the
// first of two duplicates wins. No match gives `found` false with zero flags. The walk overwrites
// the shared buffer, so the flags are returned by value.
RecordFlags recordFlags(D88Image& reader, int track, int c, int h, int r, int n) {
    std::vector<Record>& records = walkBuffer();
    D88Image::WalkEnd end;
    const int count = reader.walkTrack(track, records.data(), static_cast<int>(records.size()), end);
    for (int i = 0; i < count; ++i) {
        const SectorHeader& s = records[static_cast<std::size_t>(i)].header;
        if (s.c == c && s.h == h && s.r == r && s.n == n) return RecordFlags{true, s.status, s.deleted};
    }
    return {};
}
