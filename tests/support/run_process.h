#ifndef TESTS_SUPPORT_RUN_PROCESS_H
#define TESTS_SUPPORT_RUN_PROCESS_H

#include <filesystem>
#include <string>
#include <vector>

namespace testimage {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs `program` with exactly the argument vector `argv` (invocation name
// included, so it may be empty) in directory `cwd`, with no standard input.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& argv,
                         const std::filesystem::path& cwd);

}  // namespace testimage

#endif
