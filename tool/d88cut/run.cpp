#include "run.h"

#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "console.h"
#include "cut_file.h"
#include "messages.h"
#include "program_state.h"
#include "read_error_report.h"
#include "recognition.h"

namespace {

int usage(int argc, char** argv) {
    // A process may be started with no invocation name at all (or, on Linux,
    // with an empty one in its place).
    const char* name = argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : kProgramName;
    std::fprintf(stderr, kUsageFormat, name);
    return 1;
}

// Runs the disk's catalogue; false when an output could not be written.
bool cutCatalogue(const DiskCatalogue& disk) {
    bool allWritten = true;
    CatalogueFile file;
    for (int i = 0; catalogueFile(disk, i, file); ++i) {
        const CutEntry& e = file.entry;
        const SpanStart at = spanStart(e);
        const CutResult result = cutFile(file.name, at.track, at.c, at.h, at.r, kCatalogueSizeCode, e.skip, e.length);
        if (result == CutResult::Failed) allWritten = false;
    }
    return allWritten;
}

}  // namespace

int runD88Cut(int argc, char** argv) {
    if (argc != 2 && argc != 3) return usage(argc, argv);
    int forcedDisk = kNoForcedDisk;
    if (argc == 3) {
        forcedDisk = forcedDiskFromArgument(argv[2]);
        if (forcedDisk == kNoForcedDisk) return usage(argc, argv);
    }
    const char* imagePath = argv[1];
    if (!image.open(imagePath)) {
        std::fputs(kOpenFailureMessage, stderr);
        return 1;
    }
    startConsole();

    bool allWritten = true;
    startReadErrorReport(imagePath);
    reportReadError();  // the directory may already have met one
    const int diskCount = image.diskCount();
    for (int index = 0; index < diskCount; ++index) {
        image.selectDisk(index);
        image.setSectorRange(kFirstSector, kLastSector);
        const int disk = recogniseDisk(bootSectorSum(image, transferBuffer), forcedDisk);
        reportReadError();
        if (disk < 0) continue;
        writeOutput(kKnownDisks[disk].recognitionMessage);
        if (!cutCatalogue(kKnownDisks[disk])) allWritten = false;
    }

    if (const int error = finishOutput(); error != 0) {
        warn("standard output", std::strerror(error));
        return 1;
    }
    return allWritten && !readErrorReported() ? 0 : 1;
}
