/*
 * Turns disk descriptions held in memory into the bytes of a D88 image. patternDisk and
 * formattedDisk fill a Disk, which can then be edited through track, record, removeTrack or
 * setBootSum; buildImage serialises each disk with buildDisk and joins the results. Offsets stored
 * in a disk count from that disk's first byte, while those collected in a Layout count from the
 * start of the image.
 */
#include "tests/support/image_builder.h"

#include <algorithm>
#include <numeric>

namespace testimage {

namespace {

// 0x20 bytes of fixed fields, then 164 track table entries of 4 bytes: 32 + 656 = 688 = 0x2B0.
constexpr std::size_t kHeaderSize = 0x2B0;
constexpr std::size_t kRecordHeaderSize = 16;

}  // namespace

// Overwrites in place and never grows `out`, so both bytes must already exist.
void putLe16(Bytes& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putLe32(Bytes& out, std::size_t at, std::uint32_t value) {
    putLe16(out, at, value & 0xFFFFu);
    putLe16(out, at + 2, value >> 16);
}

Track* Disk::track(int index) {
    for (Track& t : tracks) {
        if (t.index == index) return &t;
    }
    return nullptr;
}

// Matches on R alone, whatever C, H and N say. The pointer leads into the track's vector, so
// adding or removing records or tracks can leave it dangling.
Record* Disk::record(int trackIndex, int r) {
    Track* t = track(trackIndex);
    if (t == nullptr) return nullptr;
    for (Record& rec : t->records) {
        if (rec.r == r) return &rec;
    }
    return nullptr;
}

void Disk::removeTrack(int index) {
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [index](const Track& t) { return t.index == index; }),
                 tracks.end());
}

Bytes buildDisk(const Disk& disk, std::size_t diskOffset, Layout* layout) {
    Bytes out(kHeaderSize, 0);
    std::copy_n(disk.name.begin(), std::min<std::size_t>(disk.name.size(), 17), out.begin());
    out[0x1A] = disk.writeProtect;
    out[0x1B] = disk.mediaType;
    for (const Track& track : disk.tracks) {
        // A track with an index outside the table still has its records stored, but gets no entry.
        // Where two tracks share an index, the later one's offset stays.
        if (track.index >= 0 && track.index < 164) {
            putLe32(out, 0x20 + 4 * static_cast<std::size_t>(track.index), static_cast<std::uint32_t>(out.size()));
        }
        for (const Record& rec : track.records) {
            if (layout != nullptr) layout->recordOffsets.push_back(diskOffset + out.size());
            const std::size_t at = out.size();
            out.resize(at + kRecordHeaderSize, 0);
            out[at] = rec.c;
            out[at + 1] = rec.h;
            out[at + 2] = rec.r;
            out[at + 3] = rec.n;
            putLe16(out, at + 4, rec.sectorCount);
            out[at + 6] = rec.density;
            out[at + 7] = rec.deleted;
            out[at + 8] = rec.status;
            // An override changes this field only; the data is stored in full all the same.
            putLe16(out, at + 14, rec.dataSizeField.value_or(static_cast<std::uint16_t>(rec.data.size())));
            if (layout != nullptr) layout->dataOffsets.push_back(diskOffset + out.size());
            out.insert(out.end(), rec.data.begin(), rec.data.end());
        }
    }
    // Comes after the loop, so that an override replaces the real offset written there.
    for (const auto& [index, offset] : disk.trackOffsetFields) {
        putLe32(out, 0x20 + 4 * static_cast<std::size_t>(index), offset);
    }
    putLe32(out, 0x1C, disk.sizeField.value_or(static_cast<std::uint32_t>(out.size())));
    return out;
}

Bytes buildImage(const std::vector<Disk>& disks, Layout* layout) {
    Bytes image;
    for (const Disk& disk : disks) {
        if (layout != nullptr) layout->diskOffsets.push_back(image.size());
        const Bytes bytes = buildDisk(disk, image.size(), layout);
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    return image;
}

Bytes sectorPattern(char letter, int track, int r, int size) {
    Bytes data(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t field = i % 4;
        // The group number is cut to a byte, so it starts again at 0 after 1024 bytes.
        const int value = field == 0 ? letter : field == 1 ? track : field == 2 ? r : static_cast<int>(i / 4);
        data[i] = static_cast<std::uint8_t>(value);
    }
    return data;
}

Disk patternDisk(char letter, int tracks, int records, int recordBytes) {
    std::uint8_t n = 1;
    for (std::uint8_t code = 0; code <= 7; ++code) {
        // 1024 bytes give code 3, since 128 << 3 is 1024.
        if (128 << code == recordBytes) n = code;
    }
    Disk disk;
    for (int t = 0; t < tracks; ++t) {
        Track track;
        track.index = t;
        for (int r = 1; r <= records; ++r) {
            Record rec;
            rec.c = static_cast<std::uint8_t>(t / 2);
            rec.h = static_cast<std::uint8_t>(t % 2);
            rec.r = static_cast<std::uint8_t>(r);
            rec.n = n;
            rec.sectorCount = static_cast<std::uint16_t>(records);
            rec.data = sectorPattern(letter, t, r, recordBytes);
            track.records.push_back(rec);
        }
        disk.tracks.push_back(track);
    }
    return disk;
}

Disk formattedDisk(char letter, int cylinders) {
    Disk disk = patternDisk(letter, 2 * cylinders, 16, 256);
    disk.name = std::string("DEMO DISK ") + letter;
    return disk;
}

// Works back from the last byte, moving each as far as 0 to 255 allows until nothing is missing.
// With 256 zero bytes and a sum of 300, the last becomes 255 and the one before it 45. A sum
// beyond what the bytes can hold is only approached. The record must exist.
void setBootSum(Disk& disk, int sum) {
    Bytes& boot = disk.record(0, 1)->data;
    int missing = sum - std::accumulate(boot.begin(), boot.end(), 0);
    for (auto it = boot.rbegin(); it != boot.rend() && missing != 0; ++it) {
        const int changed = std::clamp(*it + missing, 0, 255);
        // Needs the old byte, so it comes before the store.
        missing -= changed - *it;
        *it = static_cast<std::uint8_t>(changed);
    }
}

}  // namespace testimage
