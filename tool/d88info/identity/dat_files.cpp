/*
 * Appends the DAT files one path stands for to the caller's list, whose size carries over between
 * calls and so bounds the whole run; a folder's names are gathered apart and appended only after
 * every check, so a failure adds nothing.
 */
#include "tool/d88info/identity/dat_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/platform_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTooManyDatFiles = "more than 4,096 DAT files in all";

// Needs a character before the suffix: "a.XML" passes, ".xml" does not.
bool hasDatName(const std::string& name) {
    if (name.size() < 5) return false;
    std::string suffix = name.substr(name.size() - 4);
    for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return suffix == ".xml" || suffix == ".dat";
}

}  // namespace

Status addDatFiles(const std::string& path, std::vector<std::string>& files) {
    const NameStatus status = statusOfName(path.c_str(), true);
    // A path that does not exist is also listed as a file, with no error here.
    if (!status.exists || !status.file.directory) {
        if (files.size() >= kMaxDatFiles) return Status::failed(kTooManyDatFiles);
        files.push_back(path);
        return Status();
    }
    std::error_code failed;
    std::vector<std::string> found;
    for (fs::directory_iterator it(fs::u8path(path), failed), end; !failed && it != end; it.increment(failed)) {
        const std::string name = it->path().filename().u8string();
        // An entry whose status fails is skipped: the increment that follows resets `failed`.
        if (!hasDatName(name) || !fs::is_regular_file(it->status(failed)) || failed) continue;
        // With 4,090 listed already, the seventh found fails.
        if (files.size() + found.size() >= kMaxDatFiles) return Status::failed(kTooManyDatFiles);
        found.push_back(name);
    }
    if (failed) return Status::failed(failed.message());
    if (found.empty()) return Status::failed("a folder with no DAT in it (no file named .xml or .dat)");
    // Directory iteration has no set order.
    std::sort(found.begin(), found.end());
    const std::string folder = path.back() == '/' ? path : path + "/";
    for (const std::string& name : found) files.push_back(folder + name);
    return Status();
}
