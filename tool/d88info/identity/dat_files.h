#ifndef TOOL_D88INFO_IDENTITY_DAT_FILES_H
#define TOOL_D88INFO_IDENTITY_DAT_FILES_H

#include <string>
#include <vector>

#include "tool/d88info/info_limits.h"
#include "tool/d88info/status.h"

// The DAT files that `path` of --dat names: the file itself, or, for a folder
// (a folder of software lists, say), each file in it whose name ends in .xml
// or .dat (any case), in the order of their names' bytes, its subfolders not
// entered. Added to `files`; fails, with the reason, where the folder cannot
// be read, holds no such file, or the run would pass kMaxDatFiles.
Status addDatFiles(const std::string& path, std::vector<std::string>& files);

#endif
