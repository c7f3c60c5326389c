#ifndef TOOL_D88INFO_WALK_MEMBER_BYTES_H
#define TOOL_D88INFO_WALK_MEMBER_BYTES_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "d88/byte_source.h"
#include "d88/d88_limits.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/status.h"

// The bytes of an archive member, gathered as the archive is read so that the
// reader can go back and forth in them: in memory up to kMemberMemory bytes,
// and past that in an unnamed temporary file, removed by the system when it is
// closed, where runs of zeros are left as holes. No more than kReadLimit bytes
// are kept, as the reader reads no more of a file.
class MemberBytes : public ByteSource {
public:
    // At most `memory` bytes are held in memory.
    explicit MemberBytes(std::size_t memory = kMemberMemory) : memoryCap_(memory) {}
    ~MemberBytes() override;
    MemberBytes(const MemberBytes&) = delete;
    MemberBytes& operator=(const MemberBytes&) = delete;

    // Takes `count` more bytes; fails, with the system's reason, when they
    // cannot be kept. Bytes past kReadLimit are dropped, and full() says so.
    Status append(const std::uint8_t* bytes, std::size_t count);
    // The member goes on past the bytes kept: its size as the archive says
    // it, or MemberNeed::kUnknown.
    void markCut(std::uint64_t trueSize) {
        cut_ = true;
        trueSize_ = trueSize;
    }
    std::uint64_t trueSize() const { return trueSize_; }
    // Ends the gathering; fails when the file cannot be finished.
    Status finish();
    bool full() const { return size_ >= kReadLimit; }
    std::uint64_t size() const { return size_; }

    std::size_t readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) override;
    bool length(std::uint64_t& bytes) const override {
        bytes = size_;
        return true;
    }
    bool lengthIsReadable() const override { return true; }
    FileStatus status() const override { return FileStatus{}; }
    bool holdsAll() const override { return !cut_; }

private:
    bool spill();
    // Writes `count` bytes at file position `at`.
    bool writeOut(const std::uint8_t* bytes, std::size_t count, std::uint64_t at);

    std::size_t memoryCap_;
    std::vector<std::uint8_t> memory_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    bool cut_ = false;
    std::uint64_t trueSize_ = 0;
    std::uint64_t written_ = 0;  // bytes of the file that stand written (holes after it)
    // Which blocks of kBlock bytes the file holds; the others are holes, all
    // zeros, read without asking the file (which would zero each page anew).
    static constexpr std::size_t kBlock = 65536;
    std::vector<bool> stored_;
};

#endif
