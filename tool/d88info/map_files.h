#ifndef TOOL_D88INFO_MAP_FILES_H
#define TOOL_D88INFO_MAP_FILES_H

#include <string>
#include <vector>

#include "platform/platform_file.h"
#include "tool/d88info/disk_map.h"
#include "tool/d88info/source_chain.h"

// The name of the picture of disk `disk` of the image that `chain` reaches:
// its path and the names inside archives, joined by "__", each separator and
// any byte that a file name should not hold (a control, a mark of the shell)
// as "_", and ".diskN.svg": "games_set1.zip__GAME.d88.disk0.svg". A name that
// would pass 100 bytes is cut, and the CRC32 of the whole chain keeps it
// apart from others.
std::string mapName(const SourceChain& chain, int disk);

// Writes the pictures of an image's disks into `folder`, each under its
// name. Each file is written whole under a temporary name and then put in
// place in one step, never through a link and never over `imageFile`, the
// image it shows. False, with the reason in `error`, where one could not be.
bool writeMaps(const char* folder, const std::vector<DiskMap>& maps, const FileIdentity& imageFile, std::string& error);

// Makes `folder` where it does not exist yet; false with the reason where it
// cannot be made or is not a folder.
bool makeMapFolder(const char* folder, std::string& error);

#endif
