#include "tool/d88info/run/info_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef D88INFO_THREADS
#include <thread>
#endif

#include "d88/d88_image.h"
#include "diskfs/file_system.h"
#include "tool/common/console.h"
#include "tool/common/recognition.h"
#include "tool/d88info/check/image_check.h"
#include "tool/d88info/check/info_options.h"
#include "tool/d88info/diff/dump_diff.h"
#include "tool/d88info/identity/dat_catalog.h"
#include "tool/d88info/identity/dat_files.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/picture/map_files.h"
#include "tool/d88info/report/json_report.h"
#include "tool/d88info/report/text_report.h"
#include "tool/d88info/run/collection_run.h"
#include "tool/d88info/status.h"
#include "tool/d88info/text/text_forms.h"

namespace {

constexpr char kUsage[] =
    "Usage: d88info [--tracks] [--letter a|b|c] [--json] [--check] [--summary] [-j N] [--dat FILE]...\n"
    "               [--map DIR] [--files [--deleted] [--fs NAME]] [--] PATH...\n"
    "       d88info --diff [--letter a|b|c] [--json] [--files] [--] A B\n"
    "Shows the disks of D88 images, one after another, what is odd about them, and whether d88cut can cut\n"
    "each of their files whole. A PATH is an image, a folder (walked through) or an archive (zip, 7z, lzh,\n"
    "cab, rar, tar, iso, cpio, or a file compressed whole), archives inside archives too.\n"
    "  --tracks          also list the record IDs (C H R N) of every present track, and every anomaly\n"
    "                    of the records in full\n"
    "  --json            one JSON object a line for each image (JSON Lines), in place of the text\n"
    "  --check           exit with 3 when a disk that d88cut cuts has a short or missing file or damage\n"
    "                    (also --check=cut); --check=dump: when any disk, or the image, has damage\n"
    "  --summary         one line an image, and the totals at the end, in place of the reports\n"
    "  -j, --jobs N      check N images at once (default: one a processor); the output is the same\n"
    "  --dat FILE        say which entries of a DAT (Logiqx XML or ClrMamePro's text) or a MAME software\n"
    "                    list each image and each disk of it match (may be given several times; also\n"
    "                    --dat=FILE); a folder gives each .xml and .dat file in it\n"
    "  --diff A B        compare two dumps record by record (each an image, or IMAGE:N for its disk N),\n"
    "                    and say which reading holds each sector of each file without an error; exit\n"
    "                    with 3 where their contents differ\n"
    "  --map DIR         draw each disk as a picture (SVG): one row a track, one cell a record coloured\n"
    "                    by its state, each file's sectors outlined; one file a disk, named after the\n"
    "                    image's path and members: NAME.diskN.svg\n"
    "                    (also --map=DIR; DIR is made where it does not exist)\n"
    "  --files           also read each disk's file system (N88-BASIC, FAT12, Hu-BASIC, F-BASIC, CP/M)\n"
    "                    and list its files: name, type, size, addresses, first cluster, and whether\n"
    "                    every sector of it is whole\n"
    "  --deleted         with --files: list deleted entries too\n"
    "  --fs NAME         with --files: read every disk as file system NAME (n88-basic, fat12, hu-basic,\n"
    "                    f-basic, cpm, or cpm:pc88-2d, cpm:x1-2d, cpm:pc88-2hd), whatever its checks say\n"
    "                    (also --fs=NAME)\n"
    "  --letter a|b|c    handle every disk as Disk A, B or C, as d88cut's letter does\n"
    "                    (also --letter=a|b|c)\n"
    "  --                take every argument after it as an image, also one that begins with -\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n";

// An option that takes a value, as "--NAME V" or "--NAME=V" (and, for one
// with a `shortName` such as "-j", "-j V" or "-jV"): whether `argv[i]` is it,
// and then its value in `value` (argv[i + 1] taken), or nullptr where none
// follows.
bool valued(const char* name, const char* shortName, int& i, int argc, char** argv, const char*& value) {
    const char* arg = argv[i];
    const std::size_t length = std::strlen(name);
    const char* joined = nullptr;
    if (std::strncmp(arg, name, length) == 0 && (arg[length] == '\0' || arg[length] == '=')) {
        joined = arg[length] == '=' ? arg + length + 1 : nullptr;
    } else if (shortName != nullptr && std::strncmp(arg, shortName, std::strlen(shortName)) == 0) {
        const char* rest = arg + std::strlen(shortName);
        joined = *rest != '\0' ? rest : nullptr;
    } else {
        return false;
    }
    value = joined != nullptr ? joined : i + 1 < argc ? argv[++i] : nullptr;
    return true;
}

int defaultJobs() {
#ifdef D88INFO_THREADS
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : static_cast<int>(std::min<unsigned>(processors, kMaxJobs));
#else
    return 1;
#endif
}

// A command line refused: the problem, and the value it was given where
// there is one (shown as the names of images are: no control reaches the
// terminal).
Status usageError(const char* problem, const char* detail = "") { return Status::failed(problem + shownText(detail)); }

// What the command line asks for.
struct CommandLine {
    InfoOptions options;
    int jobs = 0;  // 0: not given, one a processor (asked only where images are checked)
    const char* mapFolder = nullptr;
    bool checkDump = false;  // --check=dump: the dump's verdict is the status
    bool diff = false;
    bool help = false, version = false;  // shown at once, where they stand
    std::vector<const char*> images, dats;
};

// An option that takes no value: its names, and the flag it sets (and a
// second one, where it sets two).
struct Switch {
    using Flag = bool& (*)(CommandLine&);
    const char* name;
    const char* alias;
    Flag sets;
    Flag alsoSets;
};

const Switch kSwitches[] = {
    {"--help", "-h", [](CommandLine& l) -> bool& { return l.help; }, nullptr},
    {"--version", nullptr, [](CommandLine& l) -> bool& { return l.version; }, nullptr},
    {"--tracks", nullptr, [](CommandLine& l) -> bool& { return l.options.listTracks; }, nullptr},
    {"--json", nullptr, [](CommandLine& l) -> bool& { return l.options.json; }, nullptr},
    {"--check", "--check=cut", [](CommandLine& l) -> bool& { return l.options.check; }, nullptr},
    {"--check=dump", nullptr, [](CommandLine& l) -> bool& { return l.options.check; },
     [](CommandLine& l) -> bool& { return l.checkDump; }},
    {"--summary", nullptr, [](CommandLine& l) -> bool& { return l.options.summary; }, nullptr},
    {"--diff", nullptr, [](CommandLine& l) -> bool& { return l.diff; }, nullptr},
    {"--files", nullptr, [](CommandLine& l) -> bool& { return l.options.files; }, nullptr},
    {"--deleted", nullptr, [](CommandLine& l) -> bool& { return l.options.deleted; }, nullptr},
};

// Why an option's value is refused: the problem, and the value shown after
// it where `withValue`; no problem where it is taken.
struct Refusal {
    const char* problem = nullptr;
    bool withValue = false;
};

Refusal takeJobs(CommandLine& line, const char* value) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(value, &end, 10);
    // strtol passes over blanks and a sign before the digits: a number here
    // is digits alone.
    if (value[0] < '0' || value[0] > '9' || *end != '\0' || errno != 0 || n < 1 || n > kMaxJobs) {
        return {"--jobs takes a number from 1 to 256, not ", true};
    }
    line.jobs = static_cast<int>(n);
    return {};
}

Refusal takeDat(CommandLine& line, const char* value) {
    if (value[0] == '\0') return {"--dat needs a file"};
    if (line.dats.size() == kMaxDats) return {"--dat may be given at most 64 times"};
    line.dats.push_back(value);
    return {};
}

Refusal takeMap(CommandLine& line, const char* value) {
    if (value[0] == '\0') return {"--map needs a folder"};
    line.mapFolder = value;
    return {};
}

Refusal takeLetter(CommandLine& line, const char* value) {
    line.options.forcedDisk = forcedDiskFromArgument(value);
    if (line.options.forcedDisk < 0) return {"--letter takes a, b or c, not ", true};
    return {};
}

Refusal takeFileSystem(CommandLine& line, const char* value) {
    line.options.fileSystem = fileSystemNamed(value);
    if (line.options.fileSystem == nullptr) {
        static const std::string problem = "--fs takes " + fileSystemChoices() + ", not ";
        return {problem.c_str(), true};
    }
    return {};
}

// An option that takes a value (see valued()): its names, what it needs where
// none follows, and what takes the value.
struct ValuedOption {
    const char* name;
    const char* shortName;
    const char* needs;
    Refusal (*take)(CommandLine& line, const char* value);
};

const ValuedOption kValuedOptions[] = {
    {"--jobs", "-j", "--jobs needs a number", takeJobs},
    {"--dat", nullptr, "--dat needs a file", takeDat},
    {"--map", nullptr, "--map needs a folder", takeMap},
    {"--letter", nullptr, "--letter needs a, b or c", takeLetter},
    {"--fs", nullptr, "--fs needs a file system's name", takeFileSystem},
};

// Takes `argv[i]` (and its value, moving `i` past it) where it is an option
// of the tables; false where it is none. `refused` is set on a usage error.
bool takeOption(int& i, int argc, char** argv, CommandLine& line, Status& refused) {
    const char* arg = argv[i];
    for (const Switch& option : kSwitches) {
        if (std::strcmp(arg, option.name) == 0 || (option.alias != nullptr && std::strcmp(arg, option.alias) == 0)) {
            option.sets(line) = true;
            if (option.alsoSets != nullptr) option.alsoSets(line) = true;
            return true;
        }
    }
    for (const ValuedOption& option : kValuedOptions) {
        const char* value = nullptr;
        if (!valued(option.name, option.shortName, i, argc, argv, value)) continue;
        if (value == nullptr) {
            refused = usageError(option.needs);
            return true;
        }
        const Refusal refusal = option.take(line, value);
        if (refusal.problem != nullptr) refused = usageError(refusal.problem, refusal.withValue ? value : "");
        return true;
    }
    return false;
}

// Reads the options, wherever they stand before "--", and the images, in the
// order given, into `line`; fails with the problem of a usage error.
Status readCommandLine(int argc, char** argv, CommandLine& line) {
    bool optionsEnded = false;
    for (int i = 1; i < argc && !line.help && !line.version; ++i) {
        const char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            line.images.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else {
            Status refused;
            if (!takeOption(i, argc, argv, line, refused)) return usageError("unknown option ", arg);
            if (!refused) return refused;
        }
    }
    return Status();
}

// A usage error, on standard error as every other line there.
int usage(Console& out, const Status& refused) {
    out.say(refused.reason() + " (see d88info --help)");
    return out.finishRun(2);
}

int run(int argc, char** argv, D88Image& reader) {
    Console out(stdout, "d88info");
    CommandLine line;
    if (const Status read = readCommandLine(argc, argv, line); !read) return usage(out, read);
    if (line.help) {
        out.write(kUsage);
        return out.finishRun(0);
    }
    if (line.version) {
        out.print("d88info %s\n", D88CUT_VERSION);
        return out.finishRun(0);
    }
    InfoOptions& options = line.options;
    const std::vector<const char*>& images = line.images;
    const std::vector<const char*>& dats = line.dats;
    const char* mapFolder = line.mapFolder;
    if (line.diff) {
        if (options.summary || options.listTracks || options.check || !dats.empty() || mapFolder != nullptr ||
            options.deleted || options.fileSystem != nullptr) {
            return usage(out,
                         usageError("--diff takes no --summary, --tracks, --check, --dat, --map, --deleted or --fs"));
        }
        if (images.size() != 2) return usage(out, usageError("--diff compares two dumps, A and B"));
        const int status = runDiff(images[0], images[1], options, out);
        return out.finishRun(status);
    }
    if (images.empty()) return usage(out, usageError("no image given"));
    if ((options.deleted || options.fileSystem != nullptr) && !options.files) {
        return usage(out, usageError("--deleted and --fs go with --files"));
    }

    // Every DAT is loaded before any image is checked: one that cannot be
    // is said, and nothing is checked.
    DatCatalog catalog;
    std::vector<std::string> datFiles;
    for (const char* dat : dats) {
        if (const Status added = addDatFiles(dat, datFiles); !added) {
            out.warn(escapedBytes(dat).c_str(), added.reason().c_str());
            return out.finishRun(1);
        }
    }
    for (const std::string& dat : datFiles) {
        const Status loaded = catalog.load(dat.c_str());
        if (loaded && catalog.loaded().back().leftOut > 0) {
            // Not silent: a rom it cannot match by is said, and the run goes on.
            const DatCatalog::Loaded& last = catalog.loaded().back();
            out.warn(escapedBytes(dat).c_str(),
                     (std::to_string(last.leftOut) + (last.leftOut == 1 ? " rom" : " roms") +
                      " left out, whose digest is none (of the wrong length, or not hexadecimal): the first, " +
                      shownText(last.firstLeftOut))
                         .c_str());
        }
        if (!loaded) {
            out.warn(escapedBytes(dat).c_str(), loaded.reason().c_str());
            return out.finishRun(1);
        }
    }
    catalog.finish();
    if (!dats.empty()) options.dats = &catalog;
    std::unique_ptr<MapFolder> maps;
    if (mapFolder != nullptr) {
        maps = std::make_unique<MapFolder>(mapFolder);
        if (const Status made = maps->make(); !made) {
            out.warn("--map", shownText(made.reason()).c_str());
            return out.finishRun(1);
        }
        // No picture replaces a file the run was given.
        for (const char* image : images) maps->protect(image);
        options.mapFolder = maps.get();
    }

    const CollectionResult result =
        checkCollection(images, options, line.jobs > 0 ? line.jobs : defaultJobs(), reader, out);
    // Anything that could not be opened or read outweighs damage in the
    // others: the check could not be made.
    const bool damaged = line.checkDump ? result.anyDumpDamaged : result.anyDamaged;
    // A check of nothing is no pass: an empty folder, or one of no image.
    if (options.check && result.images == 0 && !out.failed()) {
        out.warn("--check", "no image was found to check");
        return out.finishRun(1);
    }
    return out.finishRun(result.anyUnreadable || result.anyUnwritten ? 1 : options.check && damaged ? 3 : 0);
}

}  // namespace

int runD88Info(int argc, char** argv, D88Image& reader) {
    try {
        return run(argc, argv, reader);
    } catch (const std::bad_alloc&) {
        reader.close();
        std::fflush(stdout);
        std::fputs("d88info: out of memory; the run ends here\n", stderr);
        return 1;
    }
}
