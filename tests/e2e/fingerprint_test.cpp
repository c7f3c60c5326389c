// d88info's fingerprints against another implementation (Python's zlib and
// hashlib), of files and of each disk's own bytes, on layouts whose bytes the
// check reads out of order or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/e2e/tool_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"

using e2e::ToolRun;
using testimage::Bytes;

namespace {

// Prints, for each image named, a line of the whole file's size, CRC32, MD5
// and SHA-1, and one for each [offset, offset + size) given after it.
const char* const kReference = R"(
import hashlib, sys, zlib
args = sys.argv[1:]
while args:
    name, count = args[0], int(args[1])
    data = open(name, 'rb').read()
    spans = [(0, len(data))] + [(int(args[2 + 2 * i]), int(args[3 + 2 * i])) for i in range(count)]
    for start, size in spans:
        piece = data[start:start + size]
        print(len(piece), '%08x' % zlib.crc32(piece), hashlib.md5(piece).hexdigest(), hashlib.sha1(piece).hexdigest())
    args = args[2 + 2 * count:]
)";

// Gives a fingerprint the form in which kReference prints one: size, CRC32, MD5 and SHA-1 with
// single blanks between them. A null fingerprint becomes the line "null", which the script never
// prints, so it shows up as a mismatch and not as an exception from get().
std::string line(const nlohmann::json& f) {
    if (f.is_null()) return "null\n";
    return std::to_string(f["bytes"].get<long>()) + " " + f["crc32"].get<std::string>() + " " +
           f["md5"].get<std::string>() + " " + f["sha1"].get<std::string>() + "\n";
}

// A disk of 4 tracks of two 16 KiB records.
testimage::Disk largeRecordDisk() {
    testimage::Disk disk = testimage::patternDisk('L', 4, 2, 16384);
    disk.name = "LARGE";
    return disk;
}

}  // namespace

// The reference takes its offsets and sizes from d88info's own report but reads the bytes itself,
// so the two sides share the places and not the sums. Each report adds to script and to got in the
// same order, and the two texts are compared once at the end.
TEST(Fingerprint, FilesAndDisksAgreeWithPythonsZlibAndHashlib) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (std::system("python3 -c 'import hashlib, zlib' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
    struct Case {
        const char* name;
        Bytes image;
    };
    testimage::Layout demo;
    std::vector<Case> cases;
    cases.push_back({"demo.d88", testimage::demoImage(&demo)});
    // Stored last to first: the walk reads the tracks against the file's order.
    testimage::Disk reversed = testimage::demoDisk('B');
    std::reverse(reversed.tracks.begin(), reversed.tracks.end());
    Bytes cut = testimage::buildImage({testimage::demoDisk('A'), reversed, testimage::demoDisk('C')});
    // The third header still states 348848 bytes while 343848 are left, so the span given to
    // Python runs past the end of the file and its slice stops there. d88info must hash the same
    // shorter piece and still call it whole: the word is about what was read, not about what the
    // header promises.
    cut.resize(cut.size() - 5000);  // the last disk cut short
    cases.push_back({"cut.d88", cut});
    Bytes padded = testimage::buildImage({largeRecordDisk(), largeRecordDisk()});
    // 600 bytes are too few for another 688-byte header, so the image stays one of two disks; the
    // padding counts in the file's fingerprint and in neither disk's.
    padded.insert(padded.end(), 600, 0x1A);
    cases.push_back({"large.d88", padded});

    const testimage::ScratchDir cwd;
    cwd.write("reference.py", testimage::bytesOf(kReference));
    std::vector<std::string> argv = {"d88info", "--json"};
    std::string script = "python3 reference.py";
    std::string expected;
    for (const Case& c : cases) {
        cwd.write(c.name, c.image);
        argv.push_back(c.name);
    }
    const testimage::ProcessResult run = testimage::runProcess(D88INFO_BINARY, argv, cwd.path());
    ASSERT_EQ(0, run.status) << run.err;
    std::istringstream lines(run.out);
    std::string text, got;
    while (std::getline(lines, text)) {
        const nlohmann::json report = nlohmann::json::parse(text);
        const std::string name = report["image"];
        // The count tells the reference how many offset and size pairs to take before the next
        // image's name; for demo.d88 it is 3, followed by six numbers.
        script += " " + name + " " + std::to_string(report["disks"].size());
        got += line(report["fingerprint"]);
        for (const auto& disk : report["disks"]) {
            // The size comes from the header field, not from the fingerprint's byte count: a count
            // that was wrong would otherwise be handed to the reference and agree with itself.
            script +=
                " " + std::to_string(disk["offset"].get<long>()) + " " + std::to_string(disk["size_field"].get<long>());
            got += line(disk["fingerprint"]);
            EXPECT_TRUE(disk["fingerprint"]["whole"]);
        }
        EXPECT_TRUE(report["fingerprint"]["whole"]);
    }
    const ToolRun reference = e2e::runScript(script, {}, cwd);
    ASSERT_EQ(0, reference.process.status) << reference.process.err;
    EXPECT_EQ(reference.process.out, got);
    // Three disks in demo.d88, three in cut.d88 and two in large.d88 make 8. Without the count, a
    // report that left out a disk would also leave it out of the script, and the texts would still
    // agree.
    EXPECT_EQ(3 + 8, std::count(got.begin(), got.end(), '\n')) << "a line for each file and each disk";
}

TEST(Fingerprint, AnImageInAnArchiveHasTheFingerprintsOfTheFile) {
    const Bytes image = testimage::demoImage();
    const testimage::ScratchDir cwd;
    cwd.write("demo.d88", image);
    cwd.write("set.zip", testarchive::archiveOf({{"GAME.d88", image}}, "zip"));
    // Joins only the sums, since the image's name differs between the two runs. The status check
    // is an EXPECT because an ASSERT returns void and cannot stand in a lambda that returns a
    // string.
    const auto fingerprintsOf = [&](const char* name) {
        const testimage::ProcessResult run =
            testimage::runProcess(D88INFO_BINARY, {"d88info", "--json", name}, cwd.path());
        EXPECT_EQ(0, run.status) << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        std::string all = line(report["fingerprint"]);
        for (const auto& disk : report["disks"]) all += line(disk["fingerprint"]) + disk["content_sha1"].dump();
        return all;
    };
    EXPECT_EQ(fingerprintsOf("demo.d88"), fingerprintsOf("set.zip"));
}

TEST(Fingerprint, AFileLongerThanTheReaderReadsIsNotWhole) {
    D88CUT_NEEDS_POSIX_SHELL();  // a sparse file: elsewhere it would take 2 GiB of disk
    const testimage::ScratchDir cwd;
    const std::filesystem::path image = cwd.write("long.d88", testimage::demoImage());
    // The shift binds before the bar, and 65551 has no bit in common with 2 GiB, so this is their
    // sum, 2147549199. The file is made 100 bytes longer, and just those must be left out of the
    // count.
    const std::uint64_t limit = std::uint64_t{2} << 30 | 65551;
    std::filesystem::resize_file(image, limit + 100);
    const testimage::ProcessResult run =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--json", "long.d88"}, cwd.path());
    ASSERT_EQ(0, run.status) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_FALSE(report["fingerprint"]["whole"]);
    EXPECT_EQ(limit, report["fingerprint"]["bytes"].get<std::uint64_t>());
    EXPECT_TRUE(report["disks"][0]["fingerprint"]["whole"]);
}

TEST(Fingerprint, AMemberKeptInPartIsNotWholeAndSaysWhatWasNotRead) {
    const Bytes image = testimage::demoImage();
    Bytes tail = image;
    // 20 MiB of zeros after the disks are more than the 16 MiB that are read past them. With
    // 1046544 bytes of disks, 1046544 + 688 + 16777216 = 17824448 of the 22018064 bytes are
    // expected to be read.
    tail.resize(image.size() + (20u << 20), 0);
    const testimage::ScratchDir cwd;
    cwd.write("set.zip", testarchive::archiveOf({{"zeros.d88", Bytes(1u << 20, 0)}, {"tail.d88", tail}}, "zip"));
    cwd.write("tail.d88.gz", testarchive::archiveOf({{"data", tail}}, "raw", "gzip"));
    struct Case {
        const char* path;
        std::size_t entry;
        std::string particulars;
    } cases[] = {
        {"set.zip", 0,
         "only the first 688 of the member's 1048576 bytes (as the archive says) were decompressed: its first bytes "
         "are no disk header"},
        {"set.zip", 1,
         "only the first " + std::to_string(image.size() + 688 + (16u << 20)) + " of the member's " +
             std::to_string(tail.size()) +
             " bytes (as the archive says) were decompressed: the rest lies more than 16 MiB after its last disk"},
        {"tail.d88.gz", 0,
         "only the first " + std::to_string(image.size() + 688 + (16u << 20)) +
             " bytes of the member were decompressed, and more follow: the rest lies more than 16 MiB after its "
             "last disk"},
    };
    // The directory reads the header of zeros after the last disk (a disk
    // of size 0), and 16 MiB after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particulars);
        const testimage::ProcessResult run =
            testimage::runProcess(D88INFO_BINARY, {"d88info", "--json", "-j", "1", c.path}, cwd.path());
        EXPECT_EQ(0, run.status) << run.err;
        std::istringstream lines(run.out);
        std::string text;
        // Reads entry + 1 lines and keeps the last, so entry 1 ends with the second member's
        // report in text.
        for (std::size_t i = 0; i <= c.entry; ++i) std::getline(lines, text);
        const nlohmann::json report = nlohmann::json::parse(text);
        // Stays empty if no partly-read anomaly is reported, which then fails the comparison
        // below.
        std::string partly;
        for (const auto& a : report["anomalies"]) {
            if (a["kind"] == "partly-read") partly = a["particulars"][0];
            // The size a member's header is judged by is the archive's.
            if (a["kind"] == "not-d88") {
                EXPECT_EQ("size field 0 is 0 in the 1048576-byte file and no track offset lies inside it",
                          a["particulars"][0]);
            }
        }
        EXPECT_EQ(c.particulars, partly);
        EXPECT_FALSE(report["fingerprint"]["whole"]);
        // Every disk lies in what was read.
        for (const auto& disk : report["disks"]) EXPECT_TRUE(disk["fingerprint"]["whole"].get<bool>());
    }
}

// The loop in the script takes the run as stopped once three looks in a row, 0.1 s apart, find
// state t; it gives up after 600 looks. The time set by touch makes the first half of the message
// exact, down to the nanosecond.
TEST(Fingerprint, AFileThatChangesWhileItIsReadIsSaidAndNotSound) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (!e2e::straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir cwd;
    cwd.write("image.d88", testimage::demoImage());
    // The run is stopped at its fourth read of the image (a stop that lasts,
    // not one of the tracer's own at each call), the file cut to half
    // meanwhile, and the run let go on.
    const ToolRun run = e2e::runScript(e2e::kUntracedLeaks + R"sh(
        touch -d '2024-02-29 23:59:58.123456789 UTC' image.d88
        strace -o /dev/null -P "$PWD/image.d88" -e inject=pread64:signal=SIGSTOP:when=4 "$2" $3 image.d88 \
            > out 2> err &
        tracer=$!
        stopped=0
        for i in $(seq 600); do
            child=$(pgrep -P $tracer)
            if [ -n "$child" ] && [ "$(cut -d' ' -f3 /proc/$child/stat)" = t ]; then
                stopped=$((stopped + 1)); [ $stopped = 3 ] && break
            else
                stopped=0
            fi
            sleep 0.1
        done
        truncate -s 100000 image.d88
        while kill -0 $tracer 2> /dev/null; do kill -CONT $child 2> /dev/null; sleep 0.1; done
        wait $tracer; status=$?
        cat out; cat err >&2; rm out err; exit $status)sh",
                                       {D88INFO_BINARY, "--json"}, cwd);
    // strace ends with the status of the program it traced, and the script passes that on from
    // wait.
    EXPECT_EQ(1, run.process.status);
    // The time after the change is that of the truncate, so it is matched by its form alone; size
    // and time at opening are matched exactly.
    const std::regex said(R"(d88info: image\.d88: the file changed while it was read: )" +
                          std::to_string(testimage::demoImage().size()) +
                          R"( bytes, modified 2024-02-29 23:59:58\.123456789 UTC, when opened; 100000 bytes, )"
                          R"(modified [0-9-]+ )"
                          R"([0-9:.]+ UTC, after\n)");
    EXPECT_TRUE(std::regex_match(run.process.err, said)) << run.process.err;
    const nlohmann::json report = nlohmann::json::parse(run.process.out);
    EXPECT_NE(std::string::npos, report["read_error"].get<std::string>().find("changed while it was read"));
}
