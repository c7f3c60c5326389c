#ifndef TOOL_D88INFO_RUN_COLLECTION_RUN_H
#define TOOL_D88INFO_RUN_COLLECTION_RUN_H

#include <cstdint>
#include <vector>

#include "d88/d88_image.h"
#include "tool/common/console.h"
#include "tool/d88info/check/info_options.h"

// What a run over the paths found.
struct CollectionResult {
    bool anyDamaged = false;      // a disk that d88cut cuts is damaged
    bool anyDumpDamaged = false;  // the dump's verdict of an image is damaged
    bool anyUnreadable = false;   // something could not be opened or read
    bool anyUnwritten = false;    // a picture of a disk (--map) could not be written
    long images = 0;              // images checked, or found unreadable
};

// Walks `paths` (collection.h), checks each image found in `jobs` workers
// (`reader` serves the first; each other has its own), and writes each
// image's report, or with --summary its line and the totals at the end, to
// `out` in the order of the walk, whatever the number of workers; the reasons
// of what could not be read go to standard error after the report they follow.
CollectionResult checkCollection(const std::vector<const char*>& paths, const InfoOptions& options, int jobs,
                                 D88Image& reader, Console& out);

#endif
