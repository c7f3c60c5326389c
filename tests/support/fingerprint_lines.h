#ifndef TESTS_SUPPORT_FINGERPRINT_LINES_H
#define TESTS_SUPPORT_FINGERPRINT_LINES_H

#include <cstddef>
#include <string>

#include "tests/support/image_builder.h"

// The fingerprint lines d88info's text report gives, worked out from the
// bytes and the disk a test built rather than from what the check read.
namespace testimage {

// Of bytes [from, to) of `image`: "<indent>fingerprint: N bytes, CRC32 ...\n".
std::string fingerprintLine(const char* indent, const Bytes& image, std::size_t from, std::size_t to);
// Of a disk built from `disk`, each of whose tracks is walked once, as stored
// (none shares a start, none runs on): "  content: SHA-1 ...; N records of
// one repeated byte\n".
std::string contentLine(const Disk& disk);
// `block` with `lines` put after its "  tracks:" line.
std::string withLinesAfterTracks(const std::string& block, const std::string& lines);

}  // namespace testimage

#endif
