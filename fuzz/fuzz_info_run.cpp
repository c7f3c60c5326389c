// Fuzzes d88info's whole run: its entry routine on the input image as text, as
// JSON and both with --tracks, with and without --check and a letter. Every run
// must end with status 0, or 3 under --check, and 3 exactly when the JSON says
// the image is damaged; the JSON must parse, one object a line; the image in a
// zip must get the same report (but for what a member no D88 image leaves
// unread); and the state it gives each file must be what
// d88cut, run on the same image, writes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "d88/d88_image.h"
#include "fuzz/run_scratch.h"
#include "tests/support/archive_builder.h"
#include "tool/common/catalogue.h"
#include "tool/d88cut/run.h"
#include "tool/d88info/run/info_run.h"

namespace fs = std::filesystem;

namespace {

using fuzz_run::require;

fs::path imagePath, archivePath;
std::FILE* captured = nullptr;  // standard output while a run lasts
D88Image runImage;              // what each run works on, as a program's main has
std::uint8_t runBuffer[kTransferBufferSize];

// Runs d88info with `options` before the image; returns its status and what
// it wrote.
int runInfo(std::vector<std::string> options, std::string& out, const fs::path& path) {
    std::fflush(stdout);
    require(ftruncate(fileno(captured), 0) == 0 && lseek(fileno(captured), 0, SEEK_SET) == 0, "the capture is reset");
    std::vector<std::string> args = {"d88info"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path.string());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int saved = dup(fileno(stdout));
    require(saved >= 0 && dup2(fileno(captured), fileno(stdout)) >= 0, "standard output is captured");
    const int status = runD88Info(static_cast<int>(args.size()), argv.data(), runImage);
    std::fflush(stdout);
    require(dup2(saved, fileno(stdout)) >= 0 && close(saved) == 0, "standard output is given back");
    // What the run wrote through the descriptor; the capture's own stream
    // knows nothing of it.
    struct stat facts {};
    require(fstat(fileno(captured), &facts) == 0, "the capture can be asked its size");
    out.assign(static_cast<std::size_t>(facts.st_size), '\0');
    const ssize_t got = pread(fileno(captured), out.data(), out.size(), 0);
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return status;
}

// The size d88cut leaves each name at: the last disk that writes a name wins.
std::map<std::string, long> expectedSizes(const nlohmann::json& report) {
    std::map<std::string, long> sizes;
    for (const auto& disk : report["disks"]) {
        if (!disk.contains("files")) continue;
        for (const auto& file : disk["files"]) {
            if (file["state"] != "missing") sizes[file["name"]] = file["bytes"].get<long>();
        }
    }
    return sizes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/d88info-fuzz-XXXXXX";
    const fs::path scratch = fuzz_run::enterScratch(pattern);
    imagePath = scratch / "image.d88";
    archivePath = scratch / "set.zip";
    // The lines of this run only.
    if (const char* lines = std::getenv("D88CUT_FUZZ_JSON_LINES")) {
        if (std::FILE* log = std::fopen(lines, "wb")) std::fclose(log);
    }
    captured = std::fopen((scratch / "stdout").c_str(), "w+b");
    if (captured == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_run::writeImage(imagePath, data, size);
    const std::string letter(1, "abc"[size % 3]);
    const bool withLetter = size % 2 == 1;

    std::string out;
    std::vector<std::string> jsonOptions = {"--json", "--check"};
    if (withLetter) jsonOptions.insert(jsonOptions.end(), {"--letter", letter});
    const int status = runInfo(jsonOptions, out, imagePath);
    require(status == 0 || status == 3, "exit status of a check");
    require(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1, "one JSON line an image");
    const nlohmann::json report = nlohmann::json::parse(out);
    require(report["damaged"].get<bool>() == (status == 3), "--check says what the JSON says");

    // With --tracks the same facts, and every track besides.
    jsonOptions.push_back("--tracks");
    std::string tracked;
    require(runInfo(jsonOptions, tracked, imagePath) == status, "exit status with --tracks");
    const nlohmann::json full = nlohmann::json::parse(tracked);
    require(full["damaged"] == report["damaged"] && full["disks"].size() == report["disks"].size(),
            "--tracks changes no fact");

    // The same image in an archive: the same report, under its chain.
    const testimage::Bytes image(data, data + size);
    const testimage::Bytes archive = testarchive::archiveOf({{"disk/image.d88", image}}, "zip");
    fuzz_run::writeImage(archivePath, archive.data(), archive.size());
    std::string member;
    require(runInfo(jsonOptions, member, archivePath) == status, "the status of the image in an archive");
    require(!member.empty() && member.find('\n') == member.size() - 1, "one JSON line for the member");
    nlohmann::json inArchive = nlohmann::json::parse(member), alone = full;
    for (const char* key : {"image", "image_escaped", "source", "source_escaped"}) {
        inArchive.erase(key);
        alone.erase(key);
    }
    // A member whose first bytes are no disk header is decompressed no
    // further: its report is the image's, but for that note and the
    // fingerprints of the bytes not read.
    nlohmann::json& notes = inArchive["anomalies"];
    const auto partly =
        std::find_if(notes.begin(), notes.end(), [](const nlohmann::json& a) { return a["kind"] == "partly-read"; });
    if (partly != notes.end()) {
        notes.erase(partly);
        bool notD88 = false;
        for (const auto& a : alone["anomalies"]) notD88 = notD88 || a["kind"] == "not-d88";
        require(notD88, "only a member that is no D88 image is read in part, at this size");
        for (nlohmann::json* r : {&inArchive, &alone}) {
            r->erase("fingerprint");
            for (auto& disk : (*r)["disks"]) disk.erase("fingerprint");
        }
    }
    require(inArchive == alone, "the report of an image in an archive is the image's");
    if (const char* lines = std::getenv("D88CUT_FUZZ_JSON_LINES")) {
        std::FILE* log = std::fopen(lines, "ab");
        require(log != nullptr, "the lines are kept");
        for (const std::string* line : {&out, &tracked, &member}) std::fputs(line->c_str(), log);
        std::fclose(log);
    }
    // With --files each disk's file system besides, and the facts of its
    // records unchanged.
    std::vector<std::string> fileOptions = {"--json", "--files", "--deleted"};
    if (withLetter) fileOptions.insert(fileOptions.end(), {"--letter", letter});
    std::string listed;
    const int listedStatus = runInfo(fileOptions, listed, imagePath);
    require(listedStatus == 0, "exit status with --files");
    const nlohmann::json files = nlohmann::json::parse(listed);
    require(files["disks"].size() == report["disks"].size(), "--files reports every disk");
    for (std::size_t d = 0; d < files["disks"].size(); ++d) {
        const nlohmann::json& disk = files["disks"][d];
        require(disk.contains("file_system"), "each disk has its file system");
        require(disk["content_sha1"] == report["disks"][d]["content_sha1"] &&
                    disk["records"] == report["disks"][d]["records"],
                "--files changes no fact of the records");
    }
    for (std::vector<std::string> text : {std::vector<std::string>{}, std::vector<std::string>{"--tracks"}}) {
        if (withLetter) text.insert(text.end(), {"--letter", letter});
        require(runInfo(text, out, imagePath) == 0 && !out.empty(), "a text report");
    }

    // The file states are what d88cut writes.
    std::string program = "d88cut", path = imagePath.string(), cutLetter = letter;
    char* argv[] = {program.data(), path.data(), withLetter ? cutLetter.data() : nullptr, nullptr};
    std::fflush(stdout);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    const int saved = dup(fileno(stdout));
    require(quiet != nullptr && saved >= 0 && dup2(fileno(quiet), fileno(stdout)) >= 0, "d88cut's output is dropped");
    const int cut = runD88Cut(withLetter ? 3 : 2, argv, runImage, runBuffer);
    std::fflush(stdout);
    require(dup2(saved, fileno(stdout)) >= 0 && close(saved) == 0 && std::fclose(quiet) == 0, "output given back");
    require(cut == 0, "d88cut's status");
    const std::map<std::string, long> sizes = expectedSizes(report);
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        const std::string name = entry.path().filename().string();
        const auto expected = sizes.find(name);
        require(expected != sizes.end(), "d88cut wrote a file d88info calls missing");
        require(static_cast<long>(fs::file_size(entry.path())) == expected->second, "a file of another size");
        fs::remove(entry.path());
        ++written;
    }
    require(written == sizes.size(), "d88info calls a file written that d88cut did not write");
    return 0;
}
