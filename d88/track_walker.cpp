#include "track_walker.h"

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

bool TrackWalker::next(ImageFile& file, WalkedRecord& record, HeaderCache* headers) {
    if (end_ != WalkEnd::Going) return false;
    SectorHeader header{};
    end_ = readRecordHeader(file, position_, header, headers);
    if (end_ != WalkEnd::Going) return false;
    record.headerPosition = position_;
    record.header = header;
    position_ = record.nextHeader();
    if (index_ == header.sectorCount - 1) {
        end_ = WalkEnd::CountReached;
    } else if (index_ == kMaxRecords - 1) {
        end_ = WalkEnd::Bound;
    }
    ++index_;
    return true;
}
