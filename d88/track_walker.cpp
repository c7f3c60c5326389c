#include "track_walker.h"

bool TrackWalker::next(ImageFile& file, WalkedRecord& record) {
    if (end_ != WalkEnd::Going) return false;
    std::uint8_t raw[kSectorHeaderSize];
    if (!file.seekTo(position_) || file.read(raw, sizeof raw) != sizeof raw) {
        end_ = file.lastReadFailed() ? WalkEnd::ReadError : WalkEnd::EndOfFile;
        return false;
    }
    const SectorHeader header = SectorHeader::decode(raw);
    if (header.sectorCount == 0) {
        end_ = WalkEnd::CountZero;
        return false;
    }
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
