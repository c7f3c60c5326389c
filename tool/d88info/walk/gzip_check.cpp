/*
 * Decodes gzip bytes with zlib only to learn whether they are sound: the output is thrown away and
 * a data error is kept as text in damage_. take() is a state machine that may be fed in pieces of
 * any size. It collects a member's two magic bytes, inflates to the member's end, then looks for
 * another member; in NotGzip and Done it ignores further input.
 */
#include "tool/d88info/walk/gzip_check.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kMagic[2] = {0x1F, 0x8B};

}  // namespace

GzipCheck::~GzipCheck() {
    if (open_) inflateEnd(&z_);
}

void GzipCheck::take(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0 && state_ != State::NotGzip && state_ != State::Done) {
        if (state_ == State::Start || state_ == State::Between) {
            // A member begins with the magic; after the last one, whatever
            // follows is not read as gzip (libarchive stops there too).
            while (count > 0 && magicSeen_ < 2) {
                // Kept in the object, as the two bytes may arrive in different calls.
                magic_[magicSeen_++] = *bytes++;
                --count;
            }
            if (magicSeen_ < 2) return;
            if (magic_[0] != kMagic[0] || magic_[1] != kMagic[1]) {
                state_ = state_ == State::Start ? State::NotGzip : State::Done;
                return;
            }
            // 15 is zlib's largest window; adding 16 makes it expect a gzip wrapper and check its
            // trailer. A reset keeps both settings for the next member.
            const int started = open_ ? inflateReset(&z_) : inflateInit2(&z_, 15 + 16);
            if (started != Z_OK) {
                state_ = State::Done;  // out of memory: the stream goes unchecked
                return;
            }
            open_ = true;
            state_ = State::Member;
            const std::uint8_t* magic = magic_;
            std::size_t left = 2;
            // The magic was already taken from the caller's bytes, but zlib must see the header
            // from its start.
            inflateSome(magic, left);
            magicSeen_ = 0;
        }
        if (state_ == State::Member) inflateSome(bytes, count);
    }
}

void GzipCheck::inflateSome(const std::uint8_t*& bytes, std::size_t& count) {
    std::uint8_t out[16384];
    while (count > 0 && state_ == State::Member) {
        // zlib counts input in a uInt, which can be narrower than size_t, so large input goes in
        // pieces.
        const auto piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
        z_.next_in = const_cast<Bytef*>(bytes);
        z_.avail_in = piece;
        z_.next_out = out;
        z_.avail_out = sizeof out;
        const int status = inflate(&z_, Z_NO_FLUSH);
        const std::size_t used = piece - z_.avail_in;
        bytes += used;
        count -= used;
        if (status == Z_STREAM_END) {
            // `count` now covers what follows the trailer, and take() looks there for the next
            // member.
            state_ = State::Between;
        } else if (status == Z_DATA_ERROR) {
            damage_ = std::string("damaged gzip stream: ") + (z_.msg != nullptr ? z_.msg : "invalid data");
            state_ = State::Done;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            state_ = State::Done;  // out of memory: the stream goes unchecked
        }
    }
}
