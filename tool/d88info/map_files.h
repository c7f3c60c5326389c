#ifndef TOOL_D88INFO_MAP_FILES_H
#define TOOL_D88INFO_MAP_FILES_H

#include <set>
#include <string>
#include <vector>

#include "platform/platform_file.h"
#include "tool/d88info/source_chain.h"

// Writes the pictures of each image's disks into one folder, in the order of
// the walk, each named by its image and disk: "GAME.d88.disk0.svg". A name is
// made of the image's own file name, with any byte that a file name should not
// hold (a separator, a control, a mark of the shell) as "_", and is given once
// a run: a later image of the same name (in any case) gets ".2", ".3"... Each
// file is written whole under a temporary name and then put in place in one
// step, never through a link and never over the image it shows.
class MapFiles {
public:
    explicit MapFiles(const char* folder) : folder_(folder) {}
    // False, with the reason in `error`, where a file could not be written.
    bool write(const SourceChain& image, const FileIdentity& imageFile, const std::vector<std::string>& maps,
               std::string& error);

private:
    std::string baseName(const SourceChain& image);
    std::string folder_;
    std::set<std::string> taken_;  // the names given, in ASCII lower case
};

// Makes `folder` where it does not exist yet; false with the reason where it
// cannot be made or is not a folder.
bool makeMapFolder(const char* folder, std::string& error);

#endif
