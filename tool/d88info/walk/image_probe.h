#ifndef TOOL_D88INFO_WALK_IMAGE_PROBE_H
#define TOOL_D88INFO_WALK_IMAGE_PROBE_H

#include <cstddef>
#include <cstdint>
#include <string>

// Which entries of a folder or an archive are taken as D88 images: those whose
// name ends in .d88, .d77, .d68, .88d, .98d, .d98 or .d8u (any case), and
// those whose first bytes pass looksLikeDiskHeader.

bool hasImageName(const std::string& name);

// The first `count` bytes of a file read as the header of a D88 disk: all 688
// of them; a size field from 688 to below 2 GiB; a write-protect byte of 0x00
// or 0x10; a media type of 0x00, 0x10, 0x20, 0x30 or 0x40; at least one track,
// the first of them (the lowest offset) starting within the first 4 KiB after
// the 160 or 164 entries of the table, and every one at or before the size
// field. A PNG, an archive, text, an executable and random bytes fail it.
bool looksLikeDiskHeader(const std::uint8_t* bytes, std::size_t count);

#endif
