/*
 * Turns a linear sector number into a track and a C, H, R, N ID, finds the record with that ID and
 * grades it. read runs locate and then readInto; a caller may also keep the SectorRef and call
 * readInto later with the same geometry. The ID list of the last track searched by the loose rule
 * is kept, keyed by track number alone, so it holds only while the reader stays on one disk.
 */
#include "diskfs/disk_sectors.h"

#include <cstring>

#include "d88/d88_image.h"
#include "d88/d88_meanings.h"

const char* sectorStateName(SectorState state) {
    switch (state) {
        case SectorState::Whole:
            return "whole";
        case SectorState::Deleted:
            return "deleted mark";
        case SectorState::CrcError:
            return "CRC error";
        case SectorState::Short:
            return "short";
        case SectorState::Missing:
            break;
    }
    return "missing";
}

std::string Geometry::text() const {
    return std::to_string(cylinders) + " x " + std::to_string(heads) + " x " + std::to_string(sectorsPerTrack) + " x " +
           std::to_string(sectorBytes());
}

const std::vector<std::uint8_t>& DiskSectors::idsOf(int track) {
    if (listedTrack_ != track) {
        // The first 1,024 records: more than any track a file system formats holds.
        ids_.assign(4 * 1024, 0);
        const int listed = reader_.listSectorIds(track, ids_.data(), static_cast<int>(ids_.size()));
        ids_.resize(static_cast<std::size_t>(listed));
        listedTrack_ = track;
    }
    return ids_;
}

SectorRef DiskSectors::locate(const Geometry& g, long linear) {
    ++asked_;
    SectorRef at;
    // With 8 sectors a track and 2 heads, linear 19 gives C = 19 / 16 = 1, H = (19 / 8) % 2 = 0
    // and R = 19 % 8 + 1 = 4. Both counts divide here, so neither may be zero.
    const long perCylinder = static_cast<long>(g.sectorsPerTrack) * g.heads;
    const long c = linear / perCylinder;
    const long h = (linear / g.sectorsPerTrack) % g.heads;
    const long r = linear % g.sectorsPerTrack + 1;
    const int track = g.trackOf(static_cast<int>(c), static_cast<int>(h));
    // C and R must fit the byte fields of an ID; a number out of range comes back as Missing with
    // its fields still zero.
    if (linear < 0 || c > 255 || r > 255 || track < 0 || track >= kTrackCount) return at;
    at.track = static_cast<std::uint8_t>(track);
    at.c = static_cast<std::uint8_t>(c);
    at.h = static_cast<std::uint8_t>(h);
    at.r = static_cast<std::uint8_t>(r);
    at.n = static_cast<std::uint8_t>(g.sizeCodeOf(track));
    at.foundH = at.h;
    WalkedRecord record;
    bool found = reader_.findSector(track, at.c, at.h, at.r, at.n, record);
    if (!found) {
        // The first record of the track with the same C, R and N, whatever its H.
        const std::vector<std::uint8_t>& ids = idsOf(track);
        for (std::size_t i = 0; i + 4 <= ids.size() && !found; i += 4) {
            if (ids[i] == at.c && ids[i + 2] == at.r && ids[i + 3] == at.n) {
                found = reader_.findSector(track, at.c, ids[i + 1], at.r, at.n, record);
                if (found) {
                    at.foundH = ids[i + 1];
                    at.headIgnored = true;
                    ++headIgnored_;
                }
            }
        }
    }
    if (!found) return at;
    const std::uint32_t bytes = static_cast<std::uint32_t>(sectorBytes(at.n));
    const SectorHeader& s = record.header;
    // The order ranks the faults: a record both too short and in error is Short, and one both in
    // error and deleted is CrcError.
    if (s.dataSize < bytes || reader_.dataInDisk(record) < bytes) {
        at.state = SectorState::Short;
    } else if (statusIsError(s.status)) {
        at.state = SectorState::CrcError;
    } else if (s.deleted != 0 || s.status == kDeletedDataStatus) {
        at.state = SectorState::Deleted;
    } else {
        at.state = SectorState::Whole;
    }
    return at;
}

void DiskSectors::readInto(const Geometry& g, const SectorRef& at, std::uint8_t* dest, std::uint8_t fill) {
    const int bytes = g.bytesOf(at.track);
    int delivered = 0;
    // The search uses foundH, not h, so a record found under another head is read again by its own
    // ID.
    if (at.state != SectorState::Missing)
        delivered = reader_.readSector(at.track, at.c, at.foundH, at.r, at.n, dest, bytes);
    // A negative result counts as no bytes, so the whole buffer is filled.
    if (delivered < 0) delivered = 0;
    std::memset(dest + delivered, fill, static_cast<std::size_t>(bytes - delivered));
}

SectorRef DiskSectors::read(const Geometry& g, long linear, std::uint8_t* dest, std::uint8_t fill) {
    const SectorRef at = locate(g, linear);
    readInto(g, at, dest, fill);
    return at;
}
