/*
 * Keeps bytes appended in order and serves them back from any position. They sit in memory_ until
 * the cap would be passed, then move once to a temporary file that takes all later ones. size_ is
 * the length kept, while the file itself may be shorter or have holes, so stored_ tells which
 * blocks to read from it. Call finish() after the last append().
 */
#include "tool/d88info/walk/member_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "d88/d88_limits.h"
#include "platform/platform_file.h"

MemberBytes::~MemberBytes() {
    if (file_ != nullptr) std::fclose(file_);
}

Status MemberBytes::append(const std::uint8_t* bytes, std::size_t count) {
    // size_ never passes kReadLimit, so the subtraction cannot wrap; once full, this gives 0 and
    // the call succeeds without keeping anything.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, kReadLimit - size_));
    if (count == 0) return Status();
    // With a cap of 100 and 80 bytes held, 30 more would make 110: the 80 go to the file at 0,
    // then the 30 at 80.
    if (file_ == nullptr && memory_.size() + count > memoryCap_ && !spill()) return Status::ofSystem(errno);
    if (file_ == nullptr) {
        try {
            memory_.insert(memory_.end(), bytes, bytes + count);
        } catch (const std::bad_alloc&) {
            return Status::ofSystem(ENOMEM);
        }
    } else if (!writeOut(bytes, count, size_)) {
        return Status::ofSystem(errno);
    }
    // Moves only after the bytes are stored, so a failed append leaves the size as it was.
    size_ += count;
    return Status();
}

bool MemberBytes::spill() {
    file_ = std::tmpfile();
    if (file_ == nullptr) return false;
    const bool written = writeOut(memory_.data(), memory_.size(), 0);
    // Swapping with an empty vector gives the memory back; clear() would keep its capacity.
    std::vector<std::uint8_t>().swap(memory_);
    return written;
}

bool MemberBytes::writeOut(const std::uint8_t* bytes, std::size_t count, std::uint64_t at) {
    // Blocks of zeros are left as holes: a member of gigabytes of zeros
    // costs no disk.
    while (count > 0) {
        // A piece never crosses a block boundary: 1000 bytes at 65000 are split into 536 and 464,
        // each judged for zeros in its own block.
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlock - at % kBlock));
        const bool zeros = std::all_of(bytes, bytes + piece, [](std::uint8_t b) { return b == 0; });
        if (!zeros) {
            const auto block = static_cast<std::size_t>(at / kBlock);
            try {
                if (stored_.size() <= block) stored_.resize(block + 1, false);
            } catch (const std::bad_alloc&) {
                // Callers take the reason for a failure from errno, which bad_alloc does not set.
                errno = ENOMEM;
                return false;
            }
            stored_[block] = true;
            if (!seekStream(file_, at) || std::fwrite(bytes, 1, piece, file_) != piece) return false;
            written_ = at + piece;
        }
        at += piece;
        bytes += piece;
        count -= piece;
    }
    return true;
}

Status MemberBytes::finish() {
    if (file_ == nullptr) return Status();
    // A hole at the end: the file still ends where the member does.
    const std::uint8_t zero = 0;
    // Zeros at the end were not written, so the file may stop short of size_. Writing the last
    // byte extends it; otherwise a read in the tail of a stored block would come up short.
    if (written_ != size_ && (!seekStream(file_, size_ - 1) || std::fwrite(&zero, 1, 1, file_) != 1)) {
        return Status::ofSystem(errno);
    }
    written_ = size_;
    return std::fflush(file_) == 0 ? Status() : Status::ofSystem(errno);
}

std::size_t MemberBytes::readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) {
    failed = false;
    if (position >= size_) return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position));
    if (file_ == nullptr) {
        std::memcpy(dest, memory_.data() + position, count);
        return count;
    }
    // A hole reads as zeros; a stored block from the file.
    const auto block = static_cast<std::size_t>(position / kBlock);
    // A read stops at the end of its block, so it can return fewer bytes than asked for before the
    // member ends.
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlock - position % kBlock));
    // stored_ reaches only to the last block with data; blocks beyond it are holes as well.
    if (block >= stored_.size() || !stored_[block]) {
        std::memset(dest, 0, count);
        return count;
    }
    return ::readAt(file_, position, dest, count, failed);
}
