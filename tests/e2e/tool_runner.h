#ifndef TESTS_E2E_TOOL_RUNNER_H
#define TESTS_E2E_TOOL_RUNNER_H

#include <map>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/platform.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace e2e {

using testimage::Bytes;
using Files = std::map<std::string, Bytes>;

// What one run of the built d88cut left: its streams, its status and every
// entry of the directory it ran in.
struct ToolRun {
    testimage::ProcessResult process;
    Files files;
    std::string image;  // the image's path, as runOnImage gave it
};

// Console texts as the tool must write them, byte for byte (Shift_JIS).
extern const std::string kDiskALine;
extern const std::string kDiskBLine;
extern const std::string kDiskCLine;
extern const std::string kOpenFailure;
std::string usageLine(const std::string& name);
// A path as both programs show it on standard error: printable ASCII as it
// stands, any other byte and the backslash as \xNN.
std::string shown(const std::string& path);
// The line that says no disk of `run`'s image was recognised, with its sums.
std::string nothingRecognisedLine(const ToolRun& run, const std::string& sums);
std::string cuttingLines(const std::vector<std::string>& names);

// Runs d88cut with `argv` in the directory `cwd` (fresh unless the test
// prepared it) and collects everything.
ToolRun runTool(const std::vector<std::string>& argv, const testimage::ScratchDir& cwd);
ToolRun runTool(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

// Runs a bash script in `cwd` with d88cut's path as $1 and `args` as $2 and on:
// for pipes, FIFOs and redirections that an argument vector cannot say. Tests
// that use it begin with D88CUT_NEEDS_POSIX_SHELL.
#define D88CUT_NEEDS_POSIX_SHELL()                      \
    if (!testimage::hasPosixShell())                    \
    GTEST_SKIP() << "needs bash, FIFOs and /dev/full, " \
                    "which this system has not"
ToolRun runScript(const std::string& script, const std::vector<std::string>& args, const testimage::ScratchDir& cwd);

// strace runs the tool with faults injected into its system calls; where it
// cannot trace (no strace, ptrace refused) a test says so and skips. Under
// strace, LeakSanitizer cannot run (it traces the process itself): scripts
// begin with kUntracedLeaks, which keeps the other sanitizers.
extern const std::string kUntracedLeaks;
bool straceWorks();

// The least memory (ulimit -v, in KiB, in steps of 4,000) under which
// `program --version` starts, up to 400,000; 0 where it does not start below.
// d88info maps the libraries of its archives before it runs.
long startingMemoryKib(const std::string& program);

// A case of a table that has no counterpart on this system: says so on the
// test's output and returns true, for the caller to leave it out.
bool caseHasNoCounterpart(bool unavailable, const std::string& what);

// Writes `image` into a directory of its own and runs d88cut on it, with the
// extra arguments, in a fresh directory.
ToolRun runOnImage(const Bytes& image, const std::vector<std::string>& extra = {});

// The names a disk's run writes, in order, and each file's bytes, taken from
// the builder's sector pattern by the sector list the test spells out.
std::vector<std::string> catalogueNames(char disk);
Files catalogueFiles(char disk, char patternLetter);
Files catalogueFiles(char disk);

void expectRun(const ToolRun& run, int status, const std::string& out, const std::string& err, const Files& files);

}  // namespace e2e

#endif
