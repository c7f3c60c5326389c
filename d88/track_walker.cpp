#include "track_walker.h"

bool TrackWalker::next(ImageFile& file, WalkedRecord& record, HeaderCache* headers) {
    if (end_ != WalkEnd::Going) return false;
    std::uint8_t copy[kSectorHeaderSize];
    const std::uint8_t* raw = file.windowBytes(position_, sizeof copy);
    if (raw == nullptr) {
        raw = copy;
        if (headers == nullptr || !headers->find(position_, copy)) {
            if (!file.seekTo(position_) || file.read(copy, sizeof copy) != sizeof copy) {
                end_ = file.lastReadFailed() ? WalkEnd::ReadError : WalkEnd::EndOfFile;
                return false;
            }
            if (headers != nullptr) headers->keep(position_, copy);
        }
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
