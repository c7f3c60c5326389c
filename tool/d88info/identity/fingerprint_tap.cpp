/*
 * Hashes an image in file order although the bytes arrive through readAt in whatever order the
 * caller fetches them. The state turns on digested_, the front of the hashed prefix: a fetch that
 * reaches it is digested at once, one beyond it waits in ahead_ until the front arrives. Fetches
 * before begin wait there too. A disk's result is fixed when the front passes its end, and disk
 * and file move the front on with reads of their own where bytes are still lacking.
 */
#include "tool/d88info/identity/fingerprint_tap.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "d88/d88_limits.h"

std::size_t FingerprintTap::readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) {
    const std::size_t got = source_->readAt(position, dest, count, failed);
    // Just the bytes really read are offered, so a short read or a failed one leaves no garbage in
    // the digests.
    if (got > 0) offer(position, dest, got);
    return got;
}

void FingerprintTap::begin(const std::vector<Stretch>& disks, unsigned hashes) {
    unsigned any = hashes;
    for (const Stretch& s : disks) any |= s.hashes;
    if (any == 0) {  // nothing is wanted: nothing is kept or taken
        idle_ = true;
        ahead_.clear();
        aheadBytes_ = 0;
        return;
    }
    file_ = RunningFingerprint(hashes);
    try {
        disks_.reserve(disks.size());
        for (const Stretch& s : disks) {
            // With the file taking 1 (CRC32) and a disk at offset 100 wanting 7, shares is false,
            // crcFromFile is true and own is 6: the disk runs MD5 and SHA-1 itself and derives its
            // CRC32 from the file's.
            const bool shares = s.start == 0 && (s.hashes & ~hashes) == 0;
            const bool crcFromFile = !shares && (s.hashes & hashes & kCrc32) != 0;
            const unsigned own = shares ? hashes : crcFromFile ? s.hashes & ~kCrc32 : s.hashes;
            disks_.push_back(Disk{s, RunningFingerprint(own), {}, false, shares, crcFromFile, false, 0});
        }
    } catch (const std::bad_alloc&) {
        // With begun_ still false and no disks, disk and file give empty fingerprints, and
        // readError tells why.
        disks_.clear();
        readError_ = ENOMEM;
        return;
    }
    begun_ = true;
    while (current_ < disks_.size() && disks_[current_].stretch.end <= digested_) closeDisk(disks_[current_++]);
    takeKept();
}

void FingerprintTap::offer(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) {
    if (idle_) return;
    if (!begun_ || position > digested_) {
        keepAhead(position, bytes, count);
        return;
    }
    if (position + count <= digested_) return;  // digested already
    // With digested_ at 100, a fetch of 50 bytes from 80 skips 20 and digests the other 30.
    const auto skip = static_cast<std::size_t>(digested_ - position);
    digest(bytes + skip, count - skip);
    takeKept();
}

void FingerprintTap::keepAhead(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) {
    // Past the bounds a piece is let go, and read again when its turn comes.
    if (ahead_.size() >= kMaxAheadPieces || count > kMaxAheadBytes - aheadBytes_) return;
    try {
        Piece piece{position, std::vector<std::uint8_t>(bytes, bytes + count)};
        const auto at = std::upper_bound(ahead_.begin(), ahead_.end(), position,
                                         [](std::uint64_t p, const Piece& kept) { return p < kept.position; });
        // The sum is raised after the insert, so an allocation that throws leaves aheadBytes_ in
        // step with ahead_.
        ahead_.insert(at, std::move(piece));
        aheadBytes_ += count;
    } catch (const std::bad_alloc&) {
        // Read again when its turn comes.
    }
}

void FingerprintTap::takeKept() {
    std::size_t taken = 0;
    // digest moves digested_ on inside the loop, so one piece can bring the next within reach.
    // Pieces wholly behind the front are dropped undigested.
    for (; taken < ahead_.size() && ahead_[taken].position <= digested_; ++taken) {
        const Piece& piece = ahead_[taken];
        const std::uint64_t end = piece.position + piece.bytes.size();
        if (end > digested_) {
            const auto skip = static_cast<std::size_t>(digested_ - piece.position);
            digest(piece.bytes.data() + skip, piece.bytes.size() - skip);
        }
        aheadBytes_ -= piece.bytes.size();
    }
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(taken));
}

// The bytes must begin exactly at digested_. They are split where disks start and end: 100 bytes
// from 0 over a disk at [32, 80) go in as 32, 48 and 20.
void FingerprintTap::digest(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const std::uint64_t at = digested_;
        std::uint64_t limit = at + count;
        Disk* disk = current_ < disks_.size() ? &disks_[current_] : nullptr;
        if (disk != nullptr) {
            limit = std::min(limit, at < disk->stretch.start ? disk->stretch.start : disk->stretch.end);
        }
        const auto take = static_cast<std::size_t>(limit - at);
        // The file's CRC32 must be noted before file_.add takes the disk's first byte, or crc32Of
        // would start from the wrong place.
        if (disk != nullptr && at >= disk->stretch.start && !disk->started) {
            disk->started = true;
            disk->crcAtStart = file_.crc32Now();
        }
        file_.add(bytes, take);
        if (disk != nullptr && at >= disk->stretch.start && !disk->sharesFile) disk->running.add(bytes, take);
        digested_ += take;
        bytes += take;
        count -= take;
        while (current_ < disks_.size() && disks_[current_].stretch.end <= digested_) closeDisk(disks_[current_++]);
    }
}

void FingerprintTap::closeDisk(Disk& disk) {
    // A disk at the start of the file is its first bytes: the file's digests
    // so far are the disk's, where they are of the hashes it needs.
    disk.result = disk.sharesFile ? file_.now() : disk.running.now();
    // running counts its bytes even for hashes it doesn't take, so its size is the length to shift
    // by. A disk cut off before its start has no bytes and gets 0.
    if (disk.crcFromFile) {
        disk.result.hashes |= kCrc32;
        disk.result.crc32 = disk.started ? crc32Of(file_.crc32Now(), disk.crcAtStart, disk.running.size()) : 0;
    }
    disk.done = true;
}

void FingerprintTap::advanceTo(std::uint64_t end) {
    end = std::min<std::uint64_t>(end, kReadLimit);
    std::uint8_t small[4096];
    std::unique_ptr<std::uint8_t[]> large(new (std::nothrow) std::uint8_t[65536]);
    std::uint8_t* piece = large != nullptr ? large.get() : small;
    const std::size_t pieceSize = large != nullptr ? 65536 : sizeof small;
    while (begun_ && digested_ < end && !ended_ && readError_ == 0) {
        takeKept();
        if (digested_ >= end) break;
        std::uint64_t stop = end;
        // After takeKept the first kept piece lies past digested_, so the read stops short of it
        // without ever asking for zero bytes; a count of 0 therefore means the end of the file.
        if (!ahead_.empty()) stop = std::min(stop, ahead_.front().position);
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(stop - digested_, pieceSize));
        bool failed = false;
        // Cleared so that an older error isn't reported as this read's; EIO stands in where the
        // source sets none.
        errno = 0;
        const std::size_t got = source_->readAt(digested_, piece, wanted, failed);
        if (failed) {
            readError_ = errno != 0 ? errno : EIO;
            break;
        }
        if (got == 0) {
            ended_ = true;
            break;
        }
        digest(piece, got);
    }
    // The file ends inside a disk: the disks are cut there.
    if (ended_) {
        while (current_ < disks_.size()) closeDisk(disks_[current_++]);
    }
}

Fingerprint FingerprintTap::disk(std::size_t index) {
    if (index >= disks_.size()) return {};
    // Reading to this disk's end closes the earlier ones as well, so disks can be asked for in any
    // order.
    advanceTo(disks_[index].stretch.end);
    const Disk& d = disks_[index];
    return d.done ? d.result : Fingerprint{};
}

Fingerprint FingerprintTap::file() {
    advanceTo(kReadLimit);
    if (!begun_ || readError_ != 0) return {};
    Fingerprint f = file_.now();
    std::uint64_t length = 0;
    // A file whose known length passes kReadLimit leaves length above digested_ and so isn't
    // whole.
    f.whole = source_->holdsAll() && (ended_ || !source_->length(length) || length <= digested_);
    return f;
}
