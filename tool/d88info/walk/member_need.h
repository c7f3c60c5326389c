#ifndef TOOL_D88INFO_WALK_MEMBER_NEED_H
#define TOOL_D88INFO_WALK_MEMBER_NEED_H

#include <cstddef>
#include <cstdint>

#include "d88/d88_layout.h"
#include "tool/d88info/info_limits.h"

// How many bytes of an archive member the check of it can read, told from the
// member's first bytes as they are decompressed: the directory of its disk
// headers, as the reader lists it, and kMemberSlack bytes after the last
// disk, for walks that run on and for what follows the disks. A member whose
// first bytes are no disk header at all needs those bytes alone. So a member
// of gigabytes that holds a small image, or none, is not decompressed whole
// for bytes nobody checks.
class MemberNeed {
public:
    static constexpr std::uint64_t kUnknown = UINT64_MAX;

    // `declaredSize`: the member's size as the archive says it, or kUnknown.
    explicit MemberNeed(std::uint64_t declaredSize) : declared_(declaredSize) {}

    // The next `count` bytes of the member.
    void take(const std::uint8_t* bytes, std::size_t count);
    // The bytes from the start the check can read; kUnknown while the
    // directory is not yet known.
    std::uint64_t needed() const { return needed_; }

private:
    void headerRead();

    std::uint64_t declared_;
    std::uint64_t taken_ = 0;
    std::uint64_t headerAt_ = 0;  // where the next disk header stands
    std::uint8_t header_[kDiskHeaderSize] = {};
    int disks_ = 0;
    std::uint64_t needed_ = kUnknown;
};

#endif
