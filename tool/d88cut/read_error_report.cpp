/*
 * Warns about a failed image read once; later calls return early, even if another read fails.
 */
#include "tool/d88cut/read_error_report.h"

#include <cstdio>
#include <cstring>

void ReadErrorReport::report() {
    if (reported_ || image_.readError() == 0) return;
    reported_ = true;
    char reason[128];
    std::snprintf(reason, sizeof reason, "read error: %s", std::strerror(image_.readError()));
    console_.warn(shownPath_.c_str(), reason);
}
