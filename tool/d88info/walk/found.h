#ifndef TOOL_D88INFO_WALK_FOUND_H
#define TOOL_D88INFO_WALK_FOUND_H

#include <memory>
#include <string>

#include "tool/d88info/info_limits.h"
#include "tool/d88info/text/source_chain.h"
#include "tool/d88info/walk/member_bytes.h"

// What the walk of a collection finds, one entry at a time, in the order of
// the walk: folders in sorted order of their names' bytes, archives in the
// order of their members.
struct Found {
    enum class Kind {
        ImageFile,   // an image on disk, at `path`
        ImageBytes,  // an image inside an archive, in `bytes`
        Unreadable,  // something that could not be read, and `reason`
        Skipped,     // an entry that is not an image
        Nothing,     // a path of the command line under which nothing was found, and `reason`
    };
    Kind kind = Kind::Skipped;
    SourceChain source;
    std::string path;
    std::unique_ptr<MemberBytes> bytes;
    std::string reason;
    bool archive = false;  // for Unreadable: what cannot be read is an archive (or a file compressed whole)
    std::string mapStem;   // with --map, for an image: the stem of its pictures' names
};

class FoundSink {
public:
    virtual ~FoundSink() = default;
    // False ends the walk.
    virtual bool found(Found&& entry) = 0;
};

// The bounds of a walk.

#endif
