/*
 * Runs the program under test in a child process and builds the values its results are compared
 * with. A run goes from runOnImage or runScript to runProcess, and the working directory is listed
 * once the process has a status to report. The expected side starts from hand-written sector
 * tables, which filesOf picks and sectorsOf turns into bytes for catalogueFiles. Both sides meet
 * in expectRun, which wants the streams, the status and the set of files to match exactly.
 */
#include "tests/e2e/tool_runner.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "tests/support/byte_assert.h"

namespace e2e {

const std::string kDiskALine = "Disk A \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
const std::string kDiskBLine = "Disk B \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
const std::string kDiskCLine = "Disk C \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd.\n";
const std::string kOpenFailure =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93"
    "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1.\n";

std::string usageLine(const std::string& name) { return "Usage: " + name + " [d88file] (DiskNo.)\n"; }

std::string shown(const std::string& path) {
    std::string out;
    for (const char c : path) {
        // Where char is signed, a byte such as 0x82 is negative: without the cast the shift below
        // would index in front of the digit table.
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a path holding the four characters \x41 cannot
        // look like an escaped byte.
        if (byte >= 0x20 && byte < 0x7F && c != '\\') {
            out += c;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            // The high four bits pick the first digit and the low four the second: 0x8E becomes
            // \x8E.
            out += {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
        }
    }
    return out;
}

// `run` must come from runOnImage: the other runners here leave `image` empty, and the line would
// then name no path.
std::string nothingRecognisedLine(const ToolRun& run, const std::string& sums) {
    return "d88cut: " + shown(run.image) + ": no disk is Disk A, B or C (boot sums " + sums +
           "); nothing written; a letter forces one\n";
}

std::string cuttingLines(const std::vector<std::string>& names) {
    std::string lines;
    for (const std::string& name : names) lines += "cutting ... " + name + "\n";
    return lines;
}

ToolRun runTool(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    ToolRun run;
    // `argv` is the whole vector, the program's own name first, as runOnImage builds it. The
    // listing comes after the run, so it also holds whatever the test put into `cwd` beforehand.
    run.process = testimage::runProcess(D88CUT_BINARY, argv, cwd);
    run.files = testimage::directoryContents(cwd);
    return run;
}

ToolRun runTool(const std::vector<std::string>& argv, const testimage::ScratchDir& cwd) {
    return runTool(argv, cwd.path());
}

ToolRun runScript(const std::string& script, const std::vector<std::string>& args, const testimage::ScratchDir& cwd) {
    // With -c, bash takes the word after the script as $0, so the second "bash" only fills that
    // place. It makes the binary $1 and the first of `args` $2.
    std::vector<std::string> argv = {"bash", "-c", script, "bash", D88CUT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    ToolRun run;
    run.process = testimage::runProcess("/bin/bash", argv, cwd.path());
    run.files = testimage::directoryContents(cwd.path());
    return run;
}

// The :+ expansion keeps options already set and adds the colon only then: a=1 becomes
// a=1:detect_leaks=0, and an unset variable gives detect_leaks=0 alone. The closing semicolon lets
// a script follow directly.
const std::string kUntracedLeaks = R"(export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"; )";

long startingMemoryKib(const std::string& program) {
    const testimage::ScratchDir dir;
    for (long limit = 4000; limit <= 400000; limit += 4000) {
        // Each limit gets a new shell, because ulimit -v also lowers the hard limit, which an
        // ordinary process cannot raise again. A program that needs 9,000 KiB fails at 4,000 and
        // 8,000 and gives 12,000.
        if (runScript("ulimit -v " + std::to_string(limit) + R"(; "$2" --version)", {program}, dir).process.status ==
            0) {
            return limit;
        }
    }
    return 0;
}

bool straceWorks() {
    if (!testimage::hasPosixShell()) return false;
    const testimage::ScratchDir cwd;
    // Tracing a trivial command tests both that strace is there and that the system lets it trace.
    return runScript("strace -o /dev/null true", {}, cwd).process.status == 0;
}

bool caseHasNoCounterpart(bool unavailable, const std::string& what) {
    if (unavailable) std::cout << "[ SKIPPED  ] case " << what << ": this system has no counterpart\n";
    return unavailable;
}

ToolRun runOnImage(const Bytes& image, const std::vector<std::string>& extra) {
    const testimage::ScratchDir imageDir;
    // A second directory keeps image.d88 out of `files`, where expectRun would count it as an
    // unexpected name.
    const testimage::ScratchDir cwd;
    std::vector<std::string> argv = {"d88cut", imageDir.write("image.d88", image).string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ToolRun run = runTool(argv, cwd);
    run.image = argv[1];
    return run;
}

namespace {

struct FileSectors {
    const char* name;
    const char* sectors;  // "track:first-last" pieces in reading order
};

// Which sectors each file holds, spelled out by hand.
// clang-format off
const FileSectors kDiskAFiles[] = {
    {"MUS100", "20:5-9"},  {"MUS101", "20:10-14"}, {"MUS102", "20:15-16 21:1-3"},
    {"MUS103", "22:4-8"},  {"MUS104", "22:9-13"},  {"MUS105", "22:14-16 23:1-2"},
    {"MUS106", "24:3-7"},  {"MUS107", "24:8-12"},  {"MUS108", "24:13-16 25:1-1"},
};
const FileSectors kDiskBFiles[] = {
    {"DRIVER", "39:1-7"},  {"MUS200", "39:13-16 40:1-1"}, {"MUS201", "41:2-6"},
    {"MUS202", "41:7-11"}, {"MUS203", "41:12-16"},        {"MUS204", "43:1-5"},
    {"MUS205", "43:6-10"}, {"MUS206", "43:11-15"},
};
// The first nine rows name the same sectors as Disk A's, so only the pattern letter and MUS309
// tell the two disks' files apart.
const FileSectors kDiskCFiles[] = {
    {"MUS300", "20:5-9"},  {"MUS301", "20:10-14"}, {"MUS302", "20:15-16 21:1-3"},
    {"MUS303", "22:4-8"},  {"MUS304", "22:9-13"},  {"MUS305", "22:14-16 23:1-2"},
    {"MUS306", "24:3-7"},  {"MUS307", "24:8-12"},  {"MUS308", "24:13-16 25:1-1"},
    {"MUS309", "70:1-5"},
};

// clang-format on

std::vector<FileSectors> filesOf(char disk) {
    if (disk == 'A') return {std::begin(kDiskAFiles), std::end(kDiskAFiles)};
    if (disk == 'B') return {std::begin(kDiskBFiles), std::end(kDiskBFiles)};
    // Any letter but A and B ends up here.
    return {std::begin(kDiskCFiles), std::end(kDiskCFiles)};
}

Bytes sectorsOf(char patternLetter, const std::string& sectors) {
    Bytes bytes;
    std::istringstream pieces(sectors);
    std::string piece;
    while (pieces >> piece) {
        int track = 0, first = 0, last = 0;
        char colon = 0, dash = 0;
        // "20:15-16 21:1-3" yields two pieces: sectors 15 and 16 of track 20, then 1 to 3 of track
        // 21, five patterns joined in that order. Both ends of a range count, so "25:1-1" is one
        // sector.
        std::istringstream(piece) >> track >> colon >> first >> dash >> last;
        for (int r = first; r <= last; ++r) {
            const Bytes sector = testimage::sectorPattern(patternLetter, track, r);
            bytes.insert(bytes.end(), sector.begin(), sector.end());
        }
    }
    return bytes;
}

}  // namespace

std::vector<std::string> catalogueNames(char disk) {
    std::vector<std::string> names;
    for (const FileSectors& f : filesOf(disk)) names.push_back(f.name);
    return names;
}

// The two letters are separate so that one disk's sector list can be laid over another disk's
// data.
Files catalogueFiles(char disk, char patternLetter) {
    Files files;
    for (const FileSectors& f : filesOf(disk)) files[f.name] = sectorsOf(patternLetter, f.sectors);
    return files;
}

Files catalogueFiles(char disk) { return catalogueFiles(disk, disk); }

void expectRun(const ToolRun& run, int status, const std::string& out, const std::string& err, const Files& files) {
    EXPECT_EQ(status, run.process.status);
    EXPECT_TRUE(testimage::sameBytes(out, run.process.out)) << "standard output";
    EXPECT_TRUE(testimage::sameBytes(err, run.process.err)) << "standard error";
    std::vector<std::string> expectedNames, actualNames;
    for (const auto& [name, bytes] : files) expectedNames.push_back(name);
    for (const auto& [name, bytes] : run.files) actualNames.push_back(name);
    // Files is a sorted map, so both name lists are in the same order whatever order the files
    // were written in. This has to be an ASSERT: it leaves the function on a mismatch, and at()
    // below would throw for a missing name.
    ASSERT_EQ(expectedNames, actualNames) << "files in the directory";
    for (const auto& [name, bytes] : files) {
        EXPECT_TRUE(testimage::sameBytes(bytes, run.files.at(name))) << name;
    }
}

}  // namespace e2e
