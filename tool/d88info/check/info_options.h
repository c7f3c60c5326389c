#ifndef TOOL_D88INFO_CHECK_INFO_OPTIONS_H
#define TOOL_D88INFO_CHECK_INFO_OPTIONS_H

#include "tool/common/recognition.h"

class DatCatalog;
class FileSystemFormat;
class MapFolder;

struct InfoOptions {
    bool listTracks = false;
    int forcedDisk = kNoForcedDisk;                // as d88cut's letter: else 0, 1, 2
    bool json = false;                             // one JSON object a line, in place of the text
    bool check = false;                            // the exit status says whether the images are sound
    bool summary = false;                          // one line an image and the totals, in place of the reports
    const DatCatalog* dats = nullptr;              // the files of the DATs given, to match against
    MapFolder* mapFolder = nullptr;                // with --map: a picture of each disk, as SVG, into this folder
    bool files = false;                            // each disk's file system and its files
    bool deleted = false;                          // with --files: deleted entries too
    const FileSystemFormat* fileSystem = nullptr;  // --fs: the system every disk is read as

    // Whether the fingerprints of files and disks are wanted: the content's
    // alone serves a summary.
    bool fileFingerprints() const { return !summary || dats != nullptr; }
    bool maps() const { return mapFolder != nullptr; }
};

#endif
