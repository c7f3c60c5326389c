#ifndef TOOL_COMMON_RECOGNITION_H
#define TOOL_COMMON_RECOGNITION_H

#include <cstdint>

// No letter was given: each disk is recognised by its sum.
constexpr int kNoForcedDisk = -1;
// What recogniseDisk gives for a disk that is passed over.
constexpr int kNotHandled = -1;

class D88Image;

// A file that is no D88 image at all (a PNG, a text, an archive): shorter than
// one disk header, or its first disk's size field is 0 or beyond the file and
// no track offset lies inside the file. `firstHeader`: disk 0's, or nullptr
// where the directory lists none.
bool notD88Image(const std::uint8_t* firstHeader, std::uint64_t fileSize);

// Whether a disk header points into the `room` bytes that follow its start:
// its size field (at least `lowestSize`) fits them, or a track offset (at
// least `lowestOffset`) lies inside them. How plausible a header must be is
// the caller's: a whole file is no image only where nothing of it points in.
bool headerPointsWithin(const std::uint8_t* header, std::uint64_t room, std::uint32_t lowestSize,
                        std::uint32_t lowestOffset);

// How many entries of a disk header's track table are track offsets: 164, or
// fewer where the first track named starts inside the table, below byte 688,
// before every track the entries ahead of it name (older tools wrote 160
// entries, and the entries from there on are that track's data); then
// `firstTrack` is where it starts, else UINT32_MAX.
int trackTableEntries(const std::uint8_t* header, std::uint32_t& firstTrack);

// Sum of the first 256 bytes, each unsigned, modulo 65536.
int bootChecksum(const std::uint8_t* bytes);

// Reads the current disk's boot sector (track 0, C 0, H 0, R 1, N 1) into the
// first 256 bytes of `buffer` and sums them. Bytes the read did not deliver
// count as 0, never as what an earlier read left in the buffer.
int bootSectorSum(D88Image& reader, std::uint8_t* buffer);

// The known disk (index into kKnownDisks) that a disk with boot sum `sum` is
// handled as, or kNotHandled to pass it over. A forced disk overrides the sums.
int recogniseDisk(int sum, int forcedDisk);

// The forced disk that the letter argument names (0, 1, 2 for a/A, b/B, c/C,
// only its first character counts), or kNoForcedDisk when it names none.
int forcedDiskFromArgument(const char* argument);

#endif
