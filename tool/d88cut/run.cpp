#include "run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "catalogue.h"
#include "closed_pipe.h"
#include "console.h"
#include "cut_file.h"
#include "messages.h"
#include "output_platform.h"
#include "platform_file.h"
#include "program_state.h"
#include "read_error_report.h"
#include "recognition.h"

namespace {

const char* invocationName(int argc, char** argv) {
    // A process may be started with no invocation name at all (or, on Linux,
    // with an empty one in its place).
    return argc > 0 && argv[0] != nullptr && argv[0][0] != '\0' ? argv[0] : kProgramName;
}

int usage(int argc, char** argv) {
    std::fprintf(stderr, kUsageFormat, invocationName(argc, argv));
    return 1;
}

// Standard output could not take everything: said, unless nobody reads it.
int outputFailed(int error) {
    if (standardOutputPipeClosed()) return kClosedPipeStatus;
    warn("standard output", std::strerror(error));
    return 1;
}

// What --help and --version print, on standard output.
int answer(int argc, char** argv, bool version) {
    startConsole();
    if (version) {
        writeOutputLine("d88cut %s\n", D88CUT_VERSION);
    } else {
        writeOutputLine(kUsageFormat, invocationName(argc, argv));
    }
    if (const int error = finishOutput(); error != 0) return outputFailed(error);
    return 0;
}

// A second argument that is a file, not a letter: most likely a shell pattern
// that matched two images (`d88cut *.d88`), whose second name would otherwise
// force a disk.
bool namesAFile(const char* argument) {
    if (argument[0] == '\0' || argument[1] == '\0') return false;
    const NameStatus status = statusOfName(argument, true);
    return status.exists && !status.file.directory;
}

// Runs the disk's catalogue; false when an output could not be written.
bool cutCatalogue(const DiskCatalogue& disk) {
    bool allWritten = true;
    CatalogueFile file;
    for (int i = 0; catalogueFile(disk, i, file) && !outputHasFailed(); ++i) {
        const CutEntry& e = file.entry;
        const SpanStart at = spanStart(e);
        const CutResult result = cutFile(file.name, at.track, at.c, at.h, at.r, kCatalogueSizeCode, e.skip, e.length);
        if (result == CutResult::Failed) allWritten = false;
    }
    return allWritten;
}

// Says that nothing was written because no disk was recognised, with the sums
// that were found.
void reportNothingRecognised(const char* imagePath, const int* sums, int count) {
    char text[kMaxDisks * 8 + 128];
    int used = std::snprintf(text, sizeof text, "no disk is Disk A, B or C (boot sums");
    for (int i = 0; i < count; ++i) {
        used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "%s %d", i == 0 ? "" : ",",
                              sums[i]);
    }
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "); nothing written; a letter forces one");
    warn(imagePath, text);
}

int run(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return answer(argc, argv, false);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return answer(argc, argv, true);
    if (argc != 2 && argc != 3) return usage(argc, argv);
    int forcedDisk = kNoForcedDisk;
    if (argc == 3) {
        if (namesAFile(argv[2])) {
            usage(argc, argv);
            std::fprintf(stderr, "%s: %s is a file; give one image, and a letter a, b or c\n", kProgramName, argv[2]);
            return 1;
        }
        forcedDisk = forcedDiskFromArgument(argv[2]);
        if (forcedDisk == kNoForcedDisk) return usage(argc, argv);
    }
    const char* imagePath = argv[1];
    errno = 0;
    if (!image.open(imagePath)) {
        const int reason = errno != 0 ? errno : EIO;
        std::fputs(kOpenFailureMessage, stderr);
        std::fprintf(stderr, "%s: %s: %s\n", kProgramName, imagePath, std::strerror(reason));
        return 1;
    }
    imageGuard = ImageGuard(imagePath, image.imageStatus());
    startConsole();

    bool allWritten = true;
    startReadErrorReport(imagePath);
    reportReadError();  // the directory may already have met one
    if (image.holdsMoreDisks()) warn(imagePath, "holds more than 64 disks; only the first 64 are read");
    const int diskCount = image.diskCount();
    int sums[kMaxDisks];
    int handled = 0;
    for (int index = 0; index < diskCount && !outputHasFailed(); ++index) {
        image.selectDisk(index);
        image.setSectorRange(kFirstSector, kLastSector);
        sums[index] = bootSectorSum(image, transferBuffer);
        const int disk = recogniseDisk(sums[index], forcedDisk);
        reportReadError();
        if (disk < 0) continue;
        ++handled;
        char line[sizeof kRecognisedFormat];
        std::snprintf(line, sizeof line, kRecognisedFormat, kKnownDisks[disk].letter);
        writeOutput(line);
        if (!cutCatalogue(kKnownDisks[disk])) allWritten = false;
    }
    // A read error already says why a disk may not have been recognised.
    if (diskCount == 0) {
        warn(imagePath, "no D88 disk in it; nothing written");
    } else if (handled == 0 && !readErrorReported()) {
        reportNothingRecognised(imagePath, sums, diskCount);
    }

    if (const int error = finishOutput(); error != 0) return outputFailed(error);
    return allWritten && !readErrorReported() ? 0 : 1;
}

}  // namespace

int runD88Cut(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // What was written before stays whole; the file being written goes.
        removeMarkedTemporary();
        std::fflush(stdout);
        std::fprintf(stderr, "%s: out of memory; the run ends here\n", kProgramName);
        return 1;
    }
}
