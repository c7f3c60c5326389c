#ifndef TOOL_D88INFO_WALK_GZIP_CHECK_H
#define TOOL_D88INFO_WALK_GZIP_CHECK_H

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The check a gzip stream carries in each member's trailer (the CRC32 and the
// length of what it holds), which libarchive's reader of gzip does not make:
// zlib decodes the same bytes beside it, as they are handed to libarchive,
// and says where a trailer does not match. Only bytes libarchive asks for are
// looked at, so no more is decompressed than the walk itself decompresses.
class GzipCheck {
public:
    GzipCheck() = default;
    ~GzipCheck();
    GzipCheck(const GzipCheck&) = delete;
    GzipCheck& operator=(const GzipCheck&) = delete;

    // The next `count` bytes of the stream, from its first.
    void take(const std::uint8_t* bytes, std::size_t count);
    // Why the stream is damaged where it is, as zlib says ("incorrect data
    // check" for a CRC32 that does not match); "" while it is not.
    const std::string& damage() const { return damage_; }

private:
    enum class State { Start, Member, Between, NotGzip, Done };
    void inflateSome(const std::uint8_t*& bytes, std::size_t& count);

    State state_ = State::Start;
    z_stream z_{};
    bool open_ = false;
    std::uint8_t magic_[2] = {};  // the first bytes after a member, while fewer than 2 are seen
    std::size_t magicSeen_ = 0;
    std::string damage_;
};

#endif
