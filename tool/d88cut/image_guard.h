#ifndef TOOL_D88CUT_IMAGE_GUARD_H
#define TOOL_D88CUT_IMAGE_GUARD_H

#include <string>

#include "platform/platform_file.h"

// Tells whether an output name leads to the image, so that the image is never
// put out of its place. By identity: the name is the image, a hard link to it
// or a link that leads to it. And, for file systems that give each spelling of
// a name its own identity (FAT through FUSE without use_ino), by the name: the
// image's own name in the current directory, spelled in another case, while
// what stands there has the image's size and modification time. The image's
// folder is the current one where the two have one identity, or where they
// resolve to one path but for the case of its letters.
class ImageGuard {
public:
    ImageGuard() = default;
    // `path` as the user gave it; `opened` what the system said of the image
    // when it was opened.
    ImageGuard(const char* path, const FileStatus& opened);

    bool isImage(const char* outputName) const;

private:
    FileStatus image_;
    std::string baseName_;
    bool inCurrentDirectory_ = false;
};

// The last part of a path: what follows its last separator.
const char* baseNameOf(const char* path);
// ASCII letters fold, every other byte stands for itself.
bool sameIgnoringAsciiCase(const char* a, const char* b);

#endif
