#ifndef TOOL_D88INFO_WALK_COLLECTION_H
#define TOOL_D88INFO_WALK_COLLECTION_H

#include <string>

#include "platform/platform_file.h"
#include "tool/d88info/walk/found.h"

// Walks one path of the command line: a folder (recursively; links to folders
// are not followed), an archive (its members, and archives inside it), or any
// other file, which is an image as it stands. Inside a folder or an archive an
// entry is an image by its name or its first bytes (image_probe.h); an archive
// there is walked too; anything else is skipped.
// A folder whose identity is `notWalked` (the folder pictures go into) is
// not entered. A zip is read by up to `archiveReaders` readers at once.
void walkPath(const std::string& path, FoundSink& sink, const FileIdentity* notWalked = nullptr,
              int archiveReaders = 1);

#endif
