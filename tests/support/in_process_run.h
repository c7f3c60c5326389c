#ifndef TESTS_SUPPORT_IN_PROCESS_RUN_H
#define TESTS_SUPPORT_IN_PROCESS_RUN_H

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "d88/d88_image.h"
#include "tests/support/image_builder.h"

namespace sweep {

// Runs the tool's entry routine in this process, inside `cwd`, with its console
// output sent to /dev/null; returns the exit status. Sweeps run it thousands of
// times, where starting a process each time would cost most of the time.
int runInProcess(const std::filesystem::path& image, const std::filesystem::path& cwd);
// The same through `reader`, as a program's main hands its reader to a run.
int runInProcess(const std::filesystem::path& image, const std::filesystem::path& cwd, D88Image& reader);

// Every file in `dir` by name, then removes them all.
std::map<std::string, testimage::Bytes> takeFiles(const std::filesystem::path& dir);

// The names of all 27 files that the three catalogues can write.
const std::set<std::string>& allCatalogueNames();

}  // namespace sweep

#endif
