/*
 * Reads the command line for --files and --extract, then walks the disks of one D88 image and
 * either prints each file its file system lists or writes the files out under a folder.
 * runDiskFiles drives it: readOptions fills a FilesOptions, readFileSystem gives one listing per
 * selected disk, and listDisk or extractDisk goes through that listing. Both share the pattern
 * test in asked, a matched flag per pattern and one Outcome, and these last across the disks
 * because the closing warnings and the exit status are worked out after the last one. For
 * extraction, a DiskFolder per disk settles every output path before its folder is made and its
 * bytes are written.
 */
#include "tool/d88cut/extract_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diskfs/file_system.h"
#include "platform/platform_file.h"
#include "tool/common/console.h"
#include "tool/common/escaped_bytes.h"
#include "tool/common/file_listing.h"
#include "tool/common/messages.h"
#include "tool/d88cut/image_guard.h"
#include "tool/d88cut/name_pattern.h"
#include "tool/d88cut/output_file.h"
#include "tool/d88cut/safe_name.h"

namespace {

constexpr char kFilesUsage[] =
    "Usage: d88cut --files [--deleted] [--fs NAME] [--disk N] IMAGE [PATTERN]...\n"
    "       d88cut --extract [-C DIR] [--salvage[=BYTE]] [--text-eof] [--fs NAME] [--disk N] IMAGE [PATTERN]...\n";

// readOptions fills this in one pass and checks the combinations at the end. The image pointer
// refers into argv, so argv must outlive it.
struct FilesOptions {
    bool list = false, extract = false;
    bool deleted = false;
    bool salvage = false;
    std::uint8_t fill = 0x00;
    bool textEof = false;
    // Null until --fs names a file system; readFileSystem is handed the pointer either way.
    const FileSystemFormat* fileSystem = nullptr;
    int disk = -1;  // every disk
    // The default doubles as the sign that no -C was given: readOptions compares with "." to
    // refuse -C beside --files, so an explicit "-C ." passes there.
    std::string folder = ".";
    const char* image = nullptr;
    std::vector<std::string> patterns;
};

// "--NAME=V" or "--NAME V" (and, for -C, "-CDIR"): whether argv[i] is the
// option, and its value (argv[i + 1] taken), or nullptr where none follows.
bool valued(const char* name, int& i, int argc, char** argv, const char*& value) {
    const char* arg = argv[i];
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0) return false;
    // An attached value: "--fs=X" gives "X", "-Cout" and "-C=out" both give "out". A long option
    // needs the '=', so "--fsX" falls through to the next test and is not taken as --fs.
    if (arg[length] == '=' || (name[1] != '-' && arg[length] != '\0')) {
        value = arg + length + (arg[length] == '=' ? 1 : 0);
        return true;
    }
    if (arg[length] != '\0') return false;
    // Advancing i here keeps the caller's loop from reading the value again as an argument.
    // Whatever follows is taken, even if it starts with '-'. At the end of argv the value is null,
    // and the caller must test for that.
    value = i + 1 < argc ? argv[++i] : nullptr;
    return true;
}

bool byteValue(const char* text, std::uint8_t& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 0);
    // Base 0 lets "0x1A" and "26" both give 26, while a leading 0 means octal, so "010" gives 8
    // and "08" is refused because parsing stops at the 8. Asking for a digit first shuts out the
    // empty text, signs and leading blanks that strtol would accept. On refusal `out` keeps its
    // value.
    if (text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 || v < 0 || v > 255) return false;
    out = static_cast<std::uint8_t>(v);
    return true;
}

// A usage error: the problem on standard error, status 2.
int refused(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n%s", kProgramName, problem.c_str(), kFilesUsage);
    return 2;
}

// Reads the command line; an empty string where it is taken, else the problem.
std::string readOptions(int argc, char** argv, FilesOptions& o) {
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        // After "--" even an argument with a leading '-' is an image or a pattern, and a lone "-"
        // is one at any point. The first such argument is the image and the later ones are
        // patterns, wherever the options stand between them.
        if (ended || arg[0] != '-' || arg[1] == '\0') {
            if (o.image == nullptr) {
                o.image = arg;
            } else {
                o.patterns.emplace_back(arg);
            }
        } else if (std::strcmp(arg, "--") == 0) {
            ended = true;
        } else if (std::strcmp(arg, "--files") == 0) {
            o.list = true;
        } else if (std::strcmp(arg, "--extract") == 0) {
            o.extract = true;
        } else if (std::strcmp(arg, "--deleted") == 0) {
            o.deleted = true;
        } else if (std::strcmp(arg, "--text-eof") == 0) {
            o.textEof = true;
        } else if (std::strcmp(arg, "--salvage") == 0) {
            o.salvage = true;
        } else if (std::strncmp(arg, "--salvage=", 10) == 0) {
            o.salvage = true;
            if (!byteValue(arg + 10, o.fill))
                return std::string("--salvage= takes a byte, 0 to 255 (or 0x00 to 0xFF), not ") +
                       escapedBytes(arg + 10);
        } else if (valued("-C", i, argc, argv, value) || valued("--directory", i, argc, argv, value)) {
            // The long spelling is tried after the short one has failed to match, so i moves past
            // at most one value. An empty folder name is refused as well as a missing one.
            if (value == nullptr || value[0] == '\0') return "-C needs a folder";
            o.folder = value;
        } else if (valued("--fs", i, argc, argv, value)) {
            if (value == nullptr) return "--fs needs a file system's name";
            o.fileSystem = fileSystemNamed(value);
            if (o.fileSystem == nullptr) return "--fs takes " + fileSystemChoices() + ", not " + escapedBytes(value);
        } else if (valued("--disk", i, argc, argv, value)) {
            char* end = nullptr;
            const long n = value != nullptr ? std::strtol(value, &end, 10) : -1;
            // The null test must come first, since `end` is set only when there was a value to
            // parse. A number too large for long comes back as the largest long and fails the
            // upper bound.
            if (value == nullptr || value[0] < '0' || value[0] > '9' || *end != '\0' || n < 0 || n >= kMaxDisks) {
                return "--disk takes a disk's number, 0 to 63";
            }
            o.disk = static_cast<int>(n);
        } else {
            return "unknown option " + escapedBytes(arg);
        }
    }
    // Equal flags mean that both were given or neither. These checks wait until the loop is over
    // because options may come in any order.
    if (o.list == o.extract) return "give one of --files and --extract";
    if (o.image == nullptr) return "no image given";
    if (o.list && (o.salvage || o.textEof || o.folder != ".")) return "--salvage, --text-eof and -C go with --extract";
    if (o.extract && o.deleted) return "--deleted goes with --files: deleted files are not taken out";
    return "";
}

// Whether a file is among those the patterns name: by its path, its name, or
// a folder it stands in.
bool asked(const FilesOptions& o, const FileSystemListing& listing, const DiskFile& f, std::vector<bool>& matched) {
    if (o.patterns.empty()) return true;
    bool any = false;
    // Each pattern is tried even after another has hit. Stopping at the first would leave later
    // patterns unmarked, and runDiskFiles would then warn that they name no file.
    for (std::size_t p = 0; p < o.patterns.size(); ++p) {
        bool hit = matchesPattern(o.patterns[p], f.path) || matchesPattern(o.patterns[p], f.name);
        // Climbs from the file through its enclosing folders until a parent index is negative, so
        // a pattern that matches a folder takes in the files at any depth below it.
        for (int up = f.parent; !hit && up >= 0; up = listing.files[static_cast<std::size_t>(up)].parent) {
            hit = matchesPattern(o.patterns[p], listing.files[static_cast<std::size_t>(up)].path);
        }
        if (hit) matched[p] = true;
        any = any || hit;
    }
    return any;
}

// Where the files of one disk go, and what has been made there.
class DiskFolder {
public:
    // `base` is where the disk's files go: `named`, the folder the user
    // named (which may be a link, as the user gave it), or one inside it.
    DiskFolder(Console& console, std::string base, std::string named)
        : console_(console), base_(std::move(base)), named_(std::move(named)) {}

    // The path an entry is written at, its folders' names made safe and
    // every name told apart; said where it differs from the disk's.
    const std::string& placeOf(const FileSystemListing& listing, std::size_t index) {
        // An entry's path is settled once and remembered. Working it out again would ask for the
        // same name a second time and repeat the warnings, and a folder is looked up again for
        // each file in it.
        auto found = places_.find(index);
        if (found != places_.end()) return found->second;
        const DiskFile& f = listing.files[index];
        const std::string parent = f.parent >= 0 ? placeOf(listing, static_cast<std::size_t>(f.parent)) : base_;
        bool clashed = false;
        const std::string safe = safeFileName(f.name);
        // Names are kept per parent path, so equal names in two different folders do not clash.
        const std::string name = names_[parent].take(safe, clashed);
        if (clashed) {
            console_.warn(f.path.c_str(), ("another file of the disk takes its name here; written as " + name).c_str());
        } else if (safe != f.name) {
            console_.warn(f.path.c_str(), ("its name cannot be a file's name as it is; written as " + name).c_str());
        }
        // In the current directory the bare name is used, without "./", because
        // ImageGuard::isImage compares the output name as given with the image's base name. The
        // reference returned stays valid as later entries are added, since a std::map does not
        // move its elements.
        return places_[index] = parent == "." ? name : parent + "/" + name;
    }

    // Makes the folder at `path` (its parents first), never through a link;
    // false, said, where it cannot.
    bool make(const std::string& path) {
        // A path gets into this set after passing all the checks below. A failure is not
        // remembered, so the next file that needs the folder tries again and warns again.
        if (made_.count(path) != 0) return true;
        const std::size_t slash = path.find_last_of('/');
        // The climb stops at the folder the user named: nothing above it is looked at or made by
        // this recursion.
        if (path != named_ && slash != std::string::npos && !make(path.substr(0, slash))) return false;
        // The status is that of the name itself, so a link counts as existing even if its target
        // is gone. EEXIST is let through because something may have appeared since the look; the
        // checks below then judge what stands there.
        if (!statusOfName(path.c_str(), false).exists && !makeFolder(path.c_str()) && errno != EEXIST) {
            console_.warn(escapedBytes(path.c_str()).c_str(),
                          (std::string("cannot make the folder: ") + std::strerror(errno)).c_str());
            return false;
        }
        // Looked at once it stands, made here or found: a folder, and no
        // link but the folder the user named.
        if (path != named_ && statusOfName(path.c_str(), false).link) {
            console_.warn(escapedBytes(path.c_str()).c_str(), "is a link; nothing is written through it");
            return false;
        }
        if (!statusOfName(path.c_str(), true).file.directory) {
            console_.warn(escapedBytes(path.c_str()).c_str(), "is not a folder; nothing is written into it");
            return false;
        }
        made_.insert(path);
        return true;
    }

private:
    Console& console_;
    std::string base_;
    std::string named_;
    // By index into the listing. The object serves one disk, so an index cannot be confused with
    // another disk's.
    std::map<std::size_t, std::string> places_;
    std::map<std::string, FolderNames> names_;
    std::set<std::string> made_;
};

// One object is passed through all the disks. allWhole starts true and is only ever cleared, so a
// single failure decides the exit status.
struct Outcome {
    bool allWhole = true;  // every file asked for was listed or written whole
    long written = 0;
};

std::string hexByte(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// The sectors of a salvaged file that are not as the disk held them, and
// what they hold now.
std::string salvageText(const DiskFile& f, std::uint8_t fill) {
    std::string text;
    for (const DiskFile::Piece& piece : f.pieces) {
        const SectorRef& at = piece.sector;
        if (sectorIsSound(at.state)) continue;
        // What the text says follows the sector's state: bytes with a CRC error are kept as read,
        // a missing sector is all fill, and any other unsound one keeps what it holds and is
        // filled up from there.
        text += (text.empty() ? "" : "; ") + std::string("C ") + std::to_string(at.c) + " H " + std::to_string(at.h) +
                " R " + std::to_string(at.r) + " " + sectorStateName(at.state) +
                (at.state == SectorState::CrcError  ? " (as read)"
                 : at.state == SectorState::Missing ? " (filled with " + hexByte(fill) + ")"
                                                    : " (what it holds, the rest filled with " + hexByte(fill) + ")");
    }
    // Reported apart from the sectors, since a chain can end early although every sector in it is
    // sound.
    if (f.cutShort) text += (text.empty() ? "" : "; ") + std::string("its chain ends before its size");
    return text;
}

void extractDisk(D88Image& image, const FilesOptions& o, const FileSystemListing& listing, const std::string& base,
                 const ImageGuard& guard, const OutputCalls& calls, Console& console, std::vector<bool>& matched,
                 Outcome& outcome) {
    // A new object for each disk, so the names one disk has used do not force renaming on the
    // next.
    DiskFolder folder(console, base, o.folder);
    if (!folder.make(base)) {
        outcome.allWhole = false;
        return;
    }
    for (std::size_t i = 0; i < listing.files.size() && !console.failed(); ++i) {
        const DiskFile& f = listing.files[i];
        if (f.deleted) continue;
        if (f.folder) {
            // The disk's folders stand as folders, those the patterns ask for or lead through.
            if (o.patterns.empty() && !folder.make(folder.placeOf(listing, i))) outcome.allWhole = false;
            // With patterns given, a folder is made when a file to be written needs it, by the
            // make call further down. Folders skip asked here, so they do not mark a pattern as
            // matched.
            continue;
        }
        if (!asked(o, listing, f, matched)) continue;
        // The name is claimed before the test for damage, so a damaged file holds its name whether
        // it is written or not, and the other files are named the same with and without --salvage.
        const std::string& place = folder.placeOf(listing, i);
        if (!f.whole() && !o.salvage) {
            console.warn(f.path.c_str(),
                         ("not whole: " + damageText(f) + "; not written (--salvage writes what was read)").c_str());
            outcome.allWhole = false;
            continue;
        }
        const std::size_t slash = place.find_last_of('/');
        // A place without a slash lies in the current directory. Otherwise everything before the
        // last slash is made first: for "out/SUB/PROG" that is "out/SUB".
        if (!folder.make(slash == std::string::npos ? std::string(".") : place.substr(0, slash))) {
            outcome.allWhole = false;
            continue;
        }
        // The whole file is built in memory before its output is opened. A damaged file gets this
        // far only under --salvage, so the fill byte never slips into a file unannounced.
        const std::vector<std::uint8_t> bytes = fileBytes(image, listing, f, o.fill, o.textEof);
        int error = 0;
        const OutputResult result = writeOutputFile(place.c_str(), bytes.data(), bytes.size(), guard, calls, error);
        if (result == OutputResult::IsImage) {
            console.warn(f.path.c_str(), "its place is the image file itself; not written");
            outcome.allWhole = false;
            continue;
        }
        if (result == OutputResult::Failed) {
            console.warn(f.path.c_str(), (std::string("not written: ") + std::strerror(error)).c_str());
            outcome.allWhole = false;
            continue;
        }
        ++outcome.written;
        console.print("wrote %s, %lu bytes\n", place.c_str(), static_cast<unsigned long>(bytes.size()));
        // A salvaged file counts as written and still clears allWhole, so the run ends with status
        // 1 even when every write succeeded.
        if (!f.whole()) {
            console.warn(f.path.c_str(), ("not whole, written with what was read: " + salvageText(f, o.fill)).c_str());
            outcome.allWhole = false;
        }
    }
}

void listDisk(const FilesOptions& o, const FileSystemListing& listing, Console& console, std::vector<bool>& matched,
              Outcome& outcome) {
    for (const DiskFile& f : listing.files) {
        if (f.deleted && !o.deleted) continue;
        if (!asked(o, listing, f, matched)) continue;
        console.print("  %s\n", fileText(f).c_str());
        // Deleted files and folders are shown but are not held against the exit status; a damaged
        // live file is, although listing writes nothing.
        if (!f.deleted && !f.folder && !f.whole()) outcome.allWhole = false;
    }
}

}  // namespace

bool asksForDiskFiles(int argc, char** argv) {
    // Only the first argument is looked at, so an image path put ahead of --files does not select
    // this mode, though readOptions itself would take that order.
    if (argc < 2 || argv[1] == nullptr) return false;
    static const char* const kOptions[] = {"--files", "--extract", "--deleted",   "--salvage", "--text-eof",
                                           "--fs",    "--disk",    "--directory", "-C"};
    for (const char* option : kOptions) {
        const std::size_t length = std::strlen(option);
        // Accepts the option alone, with "=" and a value, or, for -C, with the value attached:
        // "--fs=X" and "-Cout" match, "--filesX" does not. An option new to readOptions must join
        // this list too if it may come first.
        if (std::strncmp(argv[1], option, length) == 0 &&
            (argv[1][length] == '\0' || argv[1][length] == '=' || (option[1] != '-'))) {
            return true;
        }
    }
    return false;
}

int runDiskFiles(int argc, char** argv, D88Image& image, const OutputCalls& calls) {
    FilesOptions o;
    if (const std::string problem = readOptions(argc, argv, o); !problem.empty()) return refused(problem);
    const std::string shownPath = escapedBytes(o.image);
    if (const ReadStatus opened = image.open(o.image); !opened) {
        std::fprintf(stderr, "%s: %s: cannot open the image: %s\n", kProgramName, shownPath.c_str(),
                     std::strerror(opened.reason()));
        return 1;
    }
    Console console(stdout, kProgramName);
    // Built from the status of the image as opened, before any output exists, so each output can
    // be compared with the very file being read.
    const ImageGuard guard(o.image, image.imageStatus());
    Outcome outcome;
    // One flag per pattern for the whole run: a match on any disk is enough to spare the pattern
    // its warning.
    std::vector<bool> matched(o.patterns.size(), false);
    const int disks = image.diskCount();
    if (disks == 0) {
        console.warn(shownPath.c_str(), "no D88 disk in it; nothing read");
        return console.finishRun(1);
    }
    // The command line could check only the general limit; the image's own count is known here.
    // The default of -1 passes.
    if (o.disk >= disks) {
        console.warn(shownPath.c_str(), ("has no disk " + std::to_string(o.disk) + " (its disks are 0 to " +
                                         std::to_string(disks - 1) + ")")
                                            .c_str());
        return console.finishRun(1);
    }
    bool anyKnown = false;
    for (int index = 0; index < disks && !console.failed(); ++index) {
        if (o.disk >= 0 && index != o.disk) continue;
        image.selectDisk(index);
        FileSystemListing listing;
        const bool known = readFileSystem(image, o.fileSystem, listing);
        // Printed before the test of `known`, so that an unrecognised disk still gets its line in
        // the list.
        if (o.list) console.print("disk %d: %s\n", index, fileSystemText(listing).c_str());
        if (!known) {
            console.warn(("disk " + std::to_string(index)).c_str(),
                         o.list ? "no file system it holds is known (--fs reads it as one)"
                                : "no file system it holds is known (--fs reads it as one); nothing taken from it");
            outcome.allWhole = false;
            continue;
        }
        anyKnown = true;
        if (o.list) {
            listDisk(o, listing, console, matched, outcome);
        } else {
            // The disks of an image of several go into a folder each.
            const std::string own = "disk" + std::to_string(index);
            // With three disks and "-C out" the bases are out/disk0, out/disk1 and out/disk2;
            // without -C they are disk0 to disk2, with no "./" in front. One disk, or one chosen
            // with --disk, goes straight into the folder.
            const std::string base = o.disk >= 0 || disks == 1 ? o.folder
                                     : o.folder == "."         ? own
                                                               : o.folder + "/" + own;
            extractDisk(image, o, listing, base, guard, calls, console, matched, outcome);
        }
    }
    // Looked at once after the loop, so a failing image gets one warning here, whatever was said
    // about single files.
    if (image.readError() != 0) {
        console.warn(shownPath.c_str(),
                     (std::string("a read of the image failed: ") + std::strerror(image.readError())).c_str());
        outcome.allWhole = false;
    }
    for (std::size_t p = 0; p < o.patterns.size(); ++p) {
        // Where no disk had a known file system, the patterns had nothing to be tried on, and the
        // warning for each disk has already said why.
        if (!matched[p] && anyKnown) {
            console.warn(escapedBytes(o.patterns[p].c_str()).c_str(), "names no file of the disk");
            outcome.allWhole = false;
        }
    }
    return console.finishRun(outcome.allWhole ? 0 : 1);
}
