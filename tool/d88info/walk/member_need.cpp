#include "tool/d88info/walk/member_need.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "d88/d88_limits.h"
#include "tool/common/recognition.h"

void MemberNeed::take(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0 && needed_ == kUnknown) {
        // The part of these bytes that falls in the next disk header.
        const std::uint64_t end = taken_ + count;
        if (end > headerAt_ && taken_ < headerAt_ + kDiskHeaderSize) {
            const std::uint64_t from = std::max(taken_, headerAt_);
            const std::uint64_t to = std::min<std::uint64_t>(end, headerAt_ + kDiskHeaderSize);
            std::memcpy(header_ + (from - headerAt_), bytes + (from - taken_), static_cast<std::size_t>(to - from));
            if (to == headerAt_ + kDiskHeaderSize) headerRead();
        }
        // Past the header just read, the next may stand in these bytes too.
        const std::uint64_t used = headerAt_ > taken_ && headerAt_ < end ? headerAt_ - taken_ : count;
        taken_ += used;
        bytes += used;
        count -= static_cast<std::size_t>(used);
    }
}

void MemberNeed::headerRead() {
    if (disks_ == 0 &&
        notD88Image(header_, declared_ != kUnknown ? declared_ : std::numeric_limits<std::uint64_t>::max())) {
        needed_ = kDiskHeaderSize;
        return;
    }
    ++disks_;
    const std::uint32_t size = DiskHeader::diskSize(header_);
    // The reader lists disks while their sizes are not 0, below the position
    // limit, and reads one header past the 64th.
    const std::uint64_t next = headerAt_ + size;
    if (size == 0 || next >= kPositionLimit || disks_ > kMaxDisks) {
        needed_ = std::min<std::uint64_t>(std::max(next, headerAt_ + kDiskHeaderSize) + kMemberSlack, kReadLimit);
        return;
    }
    headerAt_ = next;
}
