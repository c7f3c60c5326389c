#include "read_error_report.h"

#include <cstdio>
#include <cstring>

#include "console.h"
#include "program_state.h"

namespace {

const char* reportedImage = nullptr;
bool reported = false;

}  // namespace

void startReadErrorReport(const char* imagePath) {
    reportedImage = imagePath;
    reported = false;
}

void reportReadError() {
    if (reported || image.readError() == 0) return;
    reported = true;
    char reason[128];
    std::snprintf(reason, sizeof reason, "read error: %s", std::strerror(image.readError()));
    warn(reportedImage, reason);
}

bool readErrorReported() { return reported; }
