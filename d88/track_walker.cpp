#include "track_walker.h"

bool TrackWalker::next(ImageFile& file, WalkedRecord& record, HeaderCache* headers) {
    if (end_ != WalkEnd::Going) return false;
    std::uint8_t raw[kSectorHeaderSize];
    if (headers == nullptr || !headers->find(position_, raw)) {
        const bool inWindow = file.windowHolds(position_, sizeof raw);
        if (!file.seekTo(position_) || file.read(raw, sizeof raw) != sizeof raw) {
            end_ = file.lastReadFailed() ? WalkEnd::ReadError : WalkEnd::EndOfFile;
            return false;
        }
        if (headers != nullptr && !inWindow) headers->keep(position_, raw);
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
