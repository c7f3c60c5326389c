/*
 * Judges an opened image as a whole rather than disk by disk: whether it is a D88 image, what lies
 * past the last disk of the directory, and how much of a member kept in part was read.
 * imageAnomalies picks the length to judge by, and fileAnomalies ends at the first ground to say
 * the bytes are no D88 image. Only an image that passes goes on to trailingAnomalies, which reads
 * the tail through the reader. Findings go into the caller's tally, and nothing is kept between
 * calls.
 */
#include "tool/d88info/check/image_anomalies.h"

#include <algorithm>
#include <cinttypes>

#include "d88/d88_image.h"
#include "tool/common/recognition.h"
#include "tool/d88info/text/text_format.h"
#include "tool/d88info/walk/member_need.h"

namespace {

// Whether the bytes at `at` read as a disk header: a size field that fits the
// file and covers the header, or a track offset inside the file.
bool holdsDiskHeader(D88Image& reader, std::uint64_t at, std::uint64_t size) {
    std::uint8_t header[kDiskHeaderSize];
    // Needs a whole header: a short read counts as no header. The caller has already seen that at
    // least kDiskHeaderSize bytes lie between `at` and `size`, so `size - at` below cannot wrap
    // around.
    if (reader.readImageBytes(at, header, sizeof header) != sizeof header) return false;
    constexpr auto kPastHeader = static_cast<std::uint32_t>(kDiskHeaderSize);
    return headerPointsWithin(header, size - at, kPastHeader, kPastHeader);
}

// Which one byte the `count` bytes at `at` all are (0x00 or 0x1A), or -1.
int paddingByte(D88Image& reader, std::uint64_t at, std::uint64_t count) {
    // The tail is read in pieces of 64 KiB, so a long one needs no buffer of its own length.
    std::uint8_t piece[65536];
    int padding = -2;  // none seen yet
    while (count > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, count));
        const std::size_t got = reader.readImageBytes(at, piece, wanted);
        // A read that gives nothing ends the search as "not padding"; without this the loop would
        // never end, as `count` would stay where it is.
        if (got == 0) return -1;
        // The first byte of the tail settles the value for all later pieces, so a tail of 0x00
        // bytes followed by 0x1A bytes is not padding.
        if (padding == -2) padding = piece[0] == 0x00 || piece[0] == 0x1A ? piece[0] : -1;
        if (padding < 0 || !std::all_of(piece, piece + got, [padding](std::uint8_t b) { return b == padding; })) {
            return -1;
        }
        at += got;
        count -= got;
    }
    // For a `count` of 0 this would still be -2; the caller asks only about a tail of at least one
    // byte.
    return padding;
}

// What follows the disks the directory lists. A disk of size 0 stops the
// directory at its own header: whatever follows is never reached.
void trailingAnomalies(D88Image& reader, std::uint64_t size, AnomalyTally& found) {
    const int last = reader.diskCount() - 1;
    if (last < 0) return;
    const std::uint32_t lastSize = reader.diskSizeOf(last);
    const auto lastOffset = static_cast<std::uint64_t>(reader.diskOffsetOf(last));
    // A last disk of size 0 still takes up its header: at offset 1000 it ends at 1688, and the
    // tail is counted from there.
    const std::uint64_t end = lastOffset + (lastSize == 0 ? static_cast<std::uint64_t>(kDiskHeaderSize) : lastSize);
    if (end >= size) return;
    const std::uint64_t tail = size - end;
    const int padding = paddingByte(reader, end, tail);
    // Padding and tails too short for a header are settled first, so the header test below has its
    // 688 bytes to read. A short tail of mixed bytes is reported without the padding note.
    if (padding >= 0 || tail < static_cast<std::uint64_t>(kDiskHeaderSize)) {
        found.add(AnomalyKind::TrailingBytes,
                  format("%" PRIu64 " bytes after the last disk (at %" PRIu64 ")%s", tail, end,
                         padding == 0x1A   ? ", all 0x1A padding"
                         : padding == 0x00 ? ", all 0x00 padding"
                                           : ""));
    } else if (reader.holdsMoreDisks()) {
        found.add(AnomalyKind::TooManyDisks, "the image holds more than 64 disks; only the first 64 are read");
    } else if (holdsDiskHeader(reader, end, size)) {
        found.add(AnomalyKind::DiskNotReached,
                  lastSize == 0
                      ? format("a disk header at %" PRIu64 ", after disk %d at %" PRIu64
                               " whose size field is 0: the directory reads that header again and goes no further, "
                               "so this disk is not checked (and d88cut does not cut it)",
                               end, last, lastOffset)
                      : format("a disk header at %" PRIu64 " that the directory does not reach (it reads no disk at "
                               "or beyond 2 GiB): this disk is not checked",
                               end));
    } else {
        found.add(AnomalyKind::TrailingBytes, format("%" PRIu64 " bytes after the last disk (at %" PRIu64
                                                     ") that the directory never reaches; they hold no disk header",
                                                     tail, end));
    }
}

// What a member kept in part of `kept` bytes leaves unread.
std::string partlyRead(D88Image& reader, std::uint64_t kept, std::uint64_t trueSize) {
    const std::uint8_t* first = reader.diskHeaderOf(0);
    // The first reason that fits is given: the read limit, then a member of which no more than a
    // header was kept because that header fails the D88 test, and the distance from the last disk
    // for the rest.
    const char* why =
        kept >= kReadLimit ? "the reader reads no further"
        : kept <= static_cast<std::uint64_t>(kDiskHeaderSize) && first != nullptr && notD88Image(first, trueSize)
            ? "its first bytes are no disk header"
            : "the rest lies more than 16 MiB after its last disk";
    if (trueSize == MemberNeed::kUnknown) {
        return format("only the first %" PRIu64 " bytes of the member were decompressed, and more follow: %s", kept,
                      why);
    }
    return format("only the first %" PRIu64 " of the member's %" PRIu64
                  " bytes (as the archive says) were decompressed: %s",
                  kept, trueSize, why);
}

// `size`: the bytes read; `trueSize`: the file's own, which a member kept in
// part does not hold whole.
void fileAnomalies(D88Image& reader, const std::uint8_t* firstHeader, std::uint64_t size, std::uint64_t trueSize,
                   AnomalyTally& found) {
    // Judged by the true size, so a member of 300000 bytes of which 688 were kept is not called
    // too short.
    if (trueSize < static_cast<std::uint64_t>(kDiskHeaderSize)) {
        found.add(AnomalyKind::NotD88,
                  format("the %" PRIu64 "-byte file is shorter than one disk header (688 bytes)", trueSize));
        return;
    }
    if (firstHeader == nullptr) return;
    if (notD88Image(firstHeader, trueSize)) {
        const std::uint32_t sizeField = DiskHeader::diskSize(firstHeader);
        found.add(AnomalyKind::NotD88,
                  format("size field %" PRIu32 " is %s the %" PRIu64 "-byte file and no track offset lies inside it",
                         sizeField, sizeField == 0 ? "0 in" : "beyond the end of", trueSize));
        return;
    }
    // The tail is measured in the bytes that can be read, not in the true size, since its content
    // has to be looked at.
    trailingAnomalies(reader, size, found);
}

}  // namespace

void imageAnomalies(D88Image& reader, std::uint64_t size, std::uint64_t readable, bool cut, std::uint64_t memberSize,
                    AnomalyTally& found) {
    // Where the archive does not tell the size, the bytes read stand in for it.
    const bool sizeKnown = cut && memberSize != MemberNeed::kUnknown;
    fileAnomalies(reader, reader.diskHeaderOf(0), readable, sizeKnown ? memberSize : readable, found);
    // Added whatever fileAnomalies found, since its early returns leave only that function.
    if (cut) found.add(AnomalyKind::PartlyRead, partlyRead(reader, size, memberSize));
}
