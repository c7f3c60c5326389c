#ifndef TOOL_D88INFO_WALK_ARCHIVE_WALK_H
#define TOOL_D88INFO_WALK_ARCHIVE_WALK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tool/d88info/walk/found.h"

// Where the file at `path` is an archive (or a file compressed whole) that
// libarchive reads: hands its members to `sink` as the walk of a collection
// finds them and returns true, with `goOn` false where the sink ended the walk.
// False for any other file (one whose first bytes are a disk header among them),
// and where the build reads no archives.
bool walkArchiveFile(const std::string& path, const SourceChain& chain, FoundSink& sink, bool& goOn, int readers = 1);

// Whether the first `count` bytes of a file begin an archive or a compressed
// file, by their magic (not by a name).
bool beginsAsArchive(const std::uint8_t* bytes, std::size_t count);
// Whether a file named `name` whose first `count` bytes are `bytes` is one the
// walk takes as an archive: by those bytes, or an .iso by its name.
bool takenAsArchive(const std::string& name, const std::uint8_t* bytes, std::size_t count);

#endif
