/*
 * Turns the command line into options and a list of images, checks the images one by one with a
 * single reader and a single report writer, and folds the outcomes into the exit status. All
 * arguments are parsed before the first image is opened, so a usage error produces no partial
 * report. Reports go to standard output through Console, whose finish has the last word on the
 * status.
 */
#include "tool/d88info/info_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "d88/d88_image.h"
#include "platform/closed_pipe.h"
#include "tool/common/console.h"
#include "tool/common/recognition.h"
#include "tool/d88info/image_check.h"
#include "tool/d88info/info_options.h"
#include "tool/d88info/json_report.h"
#include "tool/d88info/text_forms.h"
#include "tool/d88info/text_report.h"

namespace {

constexpr char kUsage[] =
    "Usage: d88info [--tracks] [--letter a|b|c] [--json] [--check] [--] IMAGE...\n"
    "Shows the disks of D88 images, one after another, what is odd about them, and whether d88cut can cut\n"
    "each of their files whole.\n"
    "  --tracks          also list the record IDs (C H R N) of every present track, and every anomaly\n"
    "                    of the records in full\n"
    "  --json            one JSON object a line for each image (JSON Lines), in place of the text\n"
    "  --check           exit with 3 when a disk that d88cut cuts has a short or missing file or damage\n"
    "  --letter a|b|c    handle every disk as Disk A, B or C, as d88cut's letter does\n"
    "                    (also --letter=a|b|c)\n"
    "  --                take every argument after it as an image, also one that begins with -\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n";

constexpr char kLetterEquals[] = "--letter=";

// Returns the status for a usage error, so that callers can return its result directly.
int usageError(const char* problem, const char* detail) {
    std::fprintf(stderr, "d88info: %s%s (see d88info --help)\n", problem, detail);
    return 2;
}

// CannotOpen is apart from ReadError because it comes before any report is begun, which decides
// whether the next text report needs a blank line.
enum class ImageResult { Sound, Damaged, CannotOpen, ReadError };

// Reports one image, after a blank line when another text report came before
// it.
ImageResult reportImage(D88Image& reader, const char* imagePath, const InfoOptions& options, bool afterAnother,
                        Console& out, ReportWriter& writer) {
    // Cleared so that the reason shown comes from this open; where errno stays 0 the message goes
    // without one.
    errno = 0;
    if (!reader.open(imagePath)) {
        const int reason = errno;
        const std::string why = std::string("cannot open the image") + (reason != 0 ? ": " : "") +
                                (reason != 0 ? std::strerror(reason) : "");
        out.warn(escapedBytes(imagePath).c_str(), why.c_str());
        return ImageResult::CannotOpen;
    }
    // Not for JSON, where a blank line would be a line without an object.
    if (afterAnother && !options.json) out.write("\n");
    const CheckResult result = checkImage(imagePath, reader, options, writer);
    // Closed before the result is looked at, so each way out below leaves the reader free for the
    // next image.
    reader.close();
    // A read error goes before damage: what was found damaged may rest on bytes that were not
    // read.
    if (result.readError != 0) {
        const std::string why = std::string("read error: ") + std::strerror(result.readError);
        out.warn(escapedBytes(imagePath).c_str(), why.c_str());
        return ImageResult::ReadError;
    }
    return result.damaged ? ImageResult::Damaged : ImageResult::Sound;
}

// Nothing counts as shown until standard output took it all.
int finish(Console& out, int status) {
    const int error = out.finish();
    if (error == 0) return status;
    // A reader that closed the pipe gets a status of its own and no message.
    if (standardOutputPipeClosed()) return kClosedPipeStatus;
    out.warn("standard output", std::strerror(error));
    return 1;
}

int run(int argc, char** argv, D88Image& reader) {
    // First the options, wherever they stand before "--"; then the images, in
    // the order given.
    Console out(stdout, "d88info");
    InfoOptions options;
    std::vector<const char*> images;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" and an empty argument count as images, not options.
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            images.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            out.write(kUsage);
            // Help and version end the run at once: arguments after them are not looked at, while
            // a usage error before them has already returned.
            return finish(out, 0);
        } else if (std::strcmp(arg, "--version") == 0) {
            out.print("d88info %s\n", D88CUT_VERSION);
            return finish(out, 0);
        } else if (std::strcmp(arg, "--tracks") == 0) {
            options.listTracks = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(arg, "--check") == 0) {
            options.check = true;
        } else if (std::strcmp(arg, "--letter") == 0 ||
                   std::strncmp(arg, kLetterEquals, sizeof kLetterEquals - 1) == 0) {
            // The array's size is 10 with its terminator, so this looks at index 8: '=' in
            // "--letter=b", the terminator in plain "--letter". The joined value then starts at
            // index 9.
            const bool joined = arg[sizeof kLetterEquals - 2] == '=';
            if (!joined && i + 1 == argc) return usageError("--letter needs a, b or c", "");
            // The separate form uses up the next argument whatever it looks like, even one that
            // begins with "-". A later --letter replaces an earlier one.
            const char* letter = joined ? arg + sizeof kLetterEquals - 1 : argv[++i];
            options.forcedDisk = forcedDiskFromArgument(letter);
            if (options.forcedDisk < 0) return usageError("--letter takes a, b or c, not ", letter);
        } else {
            return usageError("unknown option ", arg);
        }
    }
    if (images.empty()) return usageError("no image given", "");

    TextReport text(out);
    JsonReport json(out, options.listTracks);
    // The cast gives both branches the common base type; without it the conditional has two
    // unrelated classes to choose between.
    ReportWriter& writer = options.json ? static_cast<ReportWriter&>(json) : text;
    bool allRead = true;
    // Gathered with or without --check, but it changes the status only with it: one damaged image
    // gives 3 with --check and 0 without.
    bool anyDamaged = false;
    bool reported = false;
    for (const char* image : images) {
        // Standard output failed: nothing more can be shown.
        if (out.failed()) break;
        const ImageResult result = reportImage(reader, image, options, reported, out, writer);
        // An image that failed partway still counts, since its report may already have been
        // started.
        if (result != ImageResult::CannotOpen) reported = true;
        if (result == ImageResult::CannotOpen || result == ImageResult::ReadError) allRead = false;
        anyDamaged = anyDamaged || result == ImageResult::Damaged;
    }
    // An image that cannot be opened or read outweighs damage in the others:
    // the check could not be made.
    return finish(out, !allRead ? 1 : options.check && anyDamaged ? 3 : 0);
}

}  // namespace

int runD88Info(int argc, char** argv, D88Image& reader) {
    try {
        return run(argc, argv, reader);
    } catch (const std::bad_alloc&) {
        // The exception may have passed over the close in reportImage. Flushing standard output
        // first lets the part already reported come before the message.
        reader.close();
        std::fflush(stdout);
        std::fputs("d88info: out of memory; the run ends here\n", stderr);
        return 1;
    }
}
