#ifndef TOOL_D88INFO_CHECK_ENTRY_CONTEXT_H
#define TOOL_D88INFO_CHECK_ENTRY_CONTEXT_H

#include <cstdint>
#include <string>

#include "d88/byte_source.h"
#include "platform/platform_file.h"

// What the walk knows of the entry beside its bytes.
struct EntryContext {
    // With --map: the stem of the image's pictures (MapFolder::reserve) and
    // the image's own file, which no picture replaces.
    std::string mapStem;
    FileIdentity imageFile;
    // A member kept only in part, and its size as the archive says it
    // (MemberNeed::kUnknown where it does not).
    bool cut = false;
    std::uint64_t trueSize = 0;
    // The source the reader was opened on: a file that changes while it is
    // read is said so.
    const ByteSource* source = nullptr;
};

#endif
