#ifndef TOOL_D88INFO_MAP_FILES_H
#define TOOL_D88INFO_MAP_FILES_H

#include <string>
#include <vector>

#include "platform/platform_file.h"
#include "tool/d88info/source_chain.h"

// The name of the picture of disk `disk` of the image that `chain` reaches:
// its path and the names inside archives, joined by "__", each separator and
// any byte that a file name should not hold (a control, a mark of the shell)
// as "_", and ".diskN.svg": "games_set1.zip__GAME.d88.disk0.svg". A name that
// would pass 100 bytes is cut, and the CRC32 of the whole chain keeps it
// apart from others.
std::string mapName(const SourceChain& chain, int disk);

// Writes the pictures of an image's disks into one folder, by mapName. Each
// file is written whole under a temporary name and then put in place in one
// step, never through a link and never over the image it shows.
class MapFiles {
public:
    explicit MapFiles(const char* folder) : folder_(folder) {}
    // False, with the reason in `error`, where a file could not be written.
    bool write(const SourceChain& image, const FileIdentity& imageFile, const std::vector<std::string>& maps,
               std::string& error);

private:
    std::string folder_;
};

// Makes `folder` where it does not exist yet; false with the reason where it
// cannot be made or is not a folder.
bool makeMapFolder(const char* folder, std::string& error);

#endif
