/*
 * Steps through a track's record headers. TrackWalker::next() reads the header at its position,
 * then tests that record against its index; either step may set end_, so the record that ends a
 * walk is still returned and the call after it gives false.
 */
#include "d88/track_walker.h"

WalkEnd readRecordHeader(ImageFile& file, std::uint64_t position, SectorHeader& header, HeaderCache* headers) {
    std::uint8_t copy[kSectorHeaderSize];
    const std::uint8_t* raw = file.windowBytes(position, sizeof copy);
    if (raw == nullptr) {
        raw = copy;
        if (headers == nullptr || !headers->find(position, copy)) {
            if (!file.seekTo(position) || file.read(copy, sizeof copy) != sizeof copy) {
                return file.lastReadFailed() ? WalkEnd::ReadError : WalkEnd::EndOfFile;
            }
            if (headers != nullptr) headers->keep(position, copy);
        }
    }
    header = SectorHeader::decode(raw);
    return header.sectorCount == 0 ? WalkEnd::CountZero : WalkEnd::Going;
}

// The index counts from 0, so a count of 16 ends the walk at index 15. Where count and bound meet
// at one record, CountReached is reported.
WalkEnd endAfterRecord(const SectorHeader& header, std::int64_t walkIndex) {
    if (walkIndex == header.sectorCount - 1) return WalkEnd::CountReached;
    if (walkIndex == TrackWalker::kMaxRecords - 1) return WalkEnd::Bound;
    return WalkEnd::Going;
}

bool TrackWalker::next(ImageFile& file, WalkedRecord& record, HeaderCache* headers) {
    if (end_ != WalkEnd::Going) return false;
    SectorHeader header{};
    end_ = readRecordHeader(file, position_, header, headers);
    if (end_ != WalkEnd::Going) return false;
    record.headerPosition = position_;
    record.header = header;
    position_ = record.nextHeader();
    end_ = endAfterRecord(header, index_);
    ++index_;
    return true;
}
