#include "tool/d88cut/run.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/output_platform.h"
#include "platform/platform_file.h"
#include "tool/common/catalogue.h"
#include "tool/common/console.h"
#include "tool/common/escaped_bytes.h"
#include "tool/common/messages.h"
#include "tool/common/recognition.h"
#include "tool/d88cut/cut_file.h"
#include "tool/d88cut/cut_run.h"
#include "tool/d88cut/extract_run.h"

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

// What --help and --version print, on standard output.
int answer(int argc, char** argv, bool version) {
    Console console(stdout, kProgramName);
    if (version) {
        console.print("d88cut %s\n", D88CUT_VERSION);
    } else {
        console.print(kUsageFormat, invocationName(argc, argv));
        console.print("%s", kHelpText);
    }
    return console.finishRun(0);
}

// A second argument that is a file, not a letter: most likely a shell pattern
// that matched two images (`d88cut *.d88`), whose second name would otherwise
// force a disk.
bool namesAFile(const char* argument) {
    if (argument[0] == '\0' || argument[1] == '\0') return false;
    const NameStatus status = statusOfName(argument, true);
    return status.exists && !status.file.directory;
}

// The image is no D88 image at all, as far as the reader can tell its length.
bool notD88(D88Image& image) {
    std::uint64_t size = 0;
    return image.imageSize(size) && notD88Image(image.diskHeaderOf(0), size);
}

// Runs the disk's catalogue; false when an output could not be written.
bool cutCatalogue(CutRun& run, const DiskCatalogue& disk) {
    bool allWritten = true;
    CatalogueFile file;
    for (int i = 0; catalogueFile(disk, i, file) && !run.console.failed(); ++i) {
        const CutEntry& e = file.entry;
        const SpanStart at = spanStart(e);
        const CutResult result =
            cutFile(run, file.name, at.track, at.c, at.h, at.r, kCatalogueSizeCode, e.skip, e.length);
        if (result == CutResult::Failed) allWritten = false;
    }
    return allWritten;
}

// Says that nothing was written because no disk was recognised, with the sums
// that were found.
void reportNothingRecognised(Console& console, const char* shownPath, const int* sums, int count) {
    char text[kMaxDisks * 8 + 128];
    int used = std::snprintf(text, sizeof text, "no disk is Disk A, B or C (boot sums");
    for (int i = 0; i < count; ++i) {
        used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "%s %d", i == 0 ? "" : ",",
                              sums[i]);
    }
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "); nothing written; a letter forces one");
    console.warn(shownPath, text);
}

int run(int argc, char** argv, D88Image& image, std::uint8_t* buffer, const OutputCalls& calls) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return answer(argc, argv, false);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return answer(argc, argv, true);
    if (asksForDiskFiles(argc, argv)) return runDiskFiles(argc, argv, image, calls);
    if (argc != 2 && argc != 3) return usage(argc, argv);
    int forcedDisk = kNoForcedDisk;
    if (argc == 3) {
        if (namesAFile(argv[2])) {
            usage(argc, argv);
            std::fprintf(stderr, "%s: %s is a file; give one image, and a letter a, b or c\n", kProgramName,
                         escapedBytes(argv[2]).c_str());
            return 1;
        }
        forcedDisk = forcedDiskFromArgument(argv[2]);
        if (forcedDisk == kNoForcedDisk) return usage(argc, argv);
    }
    const char* imagePath = argv[1];
    const std::string shownPath = escapedBytes(imagePath);
    if (const ReadStatus opened = image.open(imagePath); !opened) {
        std::fputs(kOpenFailureMessage, stderr);
        std::fprintf(stderr, "%s: %s: %s\n", kProgramName, shownPath.c_str(), std::strerror(opened.reason()));
        return 1;
    }
    Console console(stdout, kProgramName);
    CutRun cut{image,
               buffer,
               console,
               calls,
               ImageGuard(imagePath, image.imageStatus()),
               ReadErrorReport(image, shownPath, console)};

    bool allWritten = true;
    cut.readErrors.report();  // the directory may already have met one
    if (image.holdsMoreDisks()) console.warn(shownPath.c_str(), "holds more than 64 disks; only the first 64 are read");
    const int diskCount = image.diskCount();
    int sums[kMaxDisks];
    int handled = 0;
    for (int index = 0; index < diskCount && !console.failed(); ++index) {
        image.selectDisk(index);
        image.setSectorRange(kFirstSector, kLastSector);
        sums[index] = bootSectorSum(image, buffer);
        const int disk = recogniseDisk(sums[index], forcedDisk);
        cut.readErrors.report();
        if (disk < 0) continue;
        ++handled;
        console.print(kRecognisedFormat, kKnownDisks[disk].letter);
        if (!cutCatalogue(cut, kKnownDisks[disk])) allWritten = false;
    }
    // A read error already says why a disk may not have been recognised.
    if (diskCount == 0 || (handled == 0 && !cut.readErrors.reported() && notD88(image))) {
        console.warn(shownPath.c_str(), "no D88 disk in it; nothing written");
    } else if (handled == 0 && !cut.readErrors.reported()) {
        reportNothingRecognised(console, shownPath.c_str(), sums, diskCount);
    }

    return console.finishRun(allWritten && !cut.readErrors.reported() ? 0 : 1);
}

}  // namespace

int runD88Cut(int argc, char** argv, D88Image& image, std::uint8_t* transferBuffer, const OutputCalls& calls) {
    // The run closes the image it opened, however it ends.
    struct Closing {
        D88Image& image;
        ~Closing() { image.close(); }
    } closing{image};
    try {
        return run(argc, argv, image, transferBuffer, calls);
    } catch (const std::bad_alloc&) {
        // What was written before stays whole; the file being written goes.
        removeMarkedTemporary();
        std::fflush(stdout);
        std::fprintf(stderr, "%s: out of memory; the run ends here\n", kProgramName);
        return 1;
    }
}
