// d88info --map: one picture a disk, read back by another XML reader
// (Python's), against the report of the same run; the names it gives; and
// that it writes nothing through a link, never over the image, and each file
// whole or not at all.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/e2e/tool_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/byte_assert.h"
#include "tests/support/chain_image.h"
#include "tests/support/demo_image.h"

namespace fs = std::filesystem;
using testimage::Bytes;

namespace {

// For each SVG named: its cells, the files outlined, the state of track 20's
// R 7 and whether track 22 is drawn absent.
const char* const kReadMaps = R"(
import sys, xml.etree.ElementTree as ET
ns = '{http://www.w3.org/2000/svg}'
for name in sys.argv[1:]:
    root = ET.parse(name).getroot()
    cells = root.findall('.//%srect[@class="cell"]' % ns)
    files = sorted({r.get('data-file') for r in root.findall('.//%srect[@class="file"]' % ns)})
    state = '-'
    absent = 'no'
    for g in root.findall('.//%sg[@class="track"]' % ns):
        if g.get('data-track') == '20':
            state = ','.join(c.get('data-state') for c in g.findall('%srect[@class="cell"]' % ns) if c.get('data-r') == '7')
        if g.get('data-track') == '22' and g.find('%srect[@class="absent"]' % ns) is not None:
            absent = 'yes'
    print(name, len(cells), ' '.join(files), state, absent)
)";

// For each track of an SVG from 20 to 27: its cells' states, in order (the
// first cell's size and status after them), or why it has none.
const char* const kReadRows = R"(
import sys, xml.etree.ElementTree as ET
ns = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
for g in root.findall('.//%sg[@class="track"]' % ns):
    t = int(g.get('data-track'))
    if t < 20 or t > 27: continue
    cells = g.findall('%srect[@class="cell"]' % ns)
    if not cells:
        print(t, ''.join(x.text for x in g.findall('%stext' % ns) if x.text and not x.text.startswith('track')))
        continue
    states = [c.get('data-state') for c in cells]
    runs = []
    for st in states:
        if runs and runs[-1][0] == st: runs[-1][1] += 1
        else: runs.append([st, 1])
    notes = ' '.join(x.text for x in g.findall('%stext' % ns) if x.get('class') or x.text.startswith('+'))
    print(t, ' '.join('%s*%d' % (st, n) for st, n in runs), cells[0].get('data-size'), cells[0].get('data-status'), notes)
)";

// The image holds one disk, so offsets counted from the start of that disk are also offsets in the
// file. The undamaged demo image in the same run serves as the contrast.
Bytes damagedDiskA() {
    Bytes bytes = testimage::buildImage({testimage::demoDisk('A')});
    // Each track takes 4352 bytes, that is 16 records of 272, and R 7 is the seventh of them,
    // hence the 6. The byte patched is at 688 + 87040 + 1632 + 8 = 89368. The sum holds only while
    // every earlier track has this same layout.
    bytes[688 + 20 * 4352 + 6 * 272 + 8] = 0xB0;                       // R 7 of track 20: a data CRC error
    for (std::size_t i = 0; i < 4; ++i) bytes[0x20 + 4 * 22 + i] = 0;  // track 22 lost
    return bytes;
}

// Collects one number for each disk in the report, in report order, each followed by a space so
// that the caller can read them back with >>. A line such as "  tracks: 80 present, 1280 records"
// yields "1280 ".
std::string recordsOf(const std::string& report) {
    std::istringstream lines(report);
    std::string line, records;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(" present, ");
        if (line.rfind("  tracks: ", 0) == 0 && at != std::string::npos) {
            // The 10 is the length of " present, ", so the copy starts at the number and stops
            // before the next space. If no space follows, the count becomes huge and substr takes
            // the rest of the line.
            records += line.substr(at + 10, line.find(' ', at + 10) - at - 10) + " ";
        }
    }
    return records;
}

// Four bytes that, after `prefix`, give the whole the CRC32 `target`: each
// of four table entries is chosen by the top byte it leaves, from the last.
std::string crcForcing(const std::string& prefix, std::uint32_t target) {
    std::uint32_t table[256];
    std::uint8_t byTop[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
        byTop[c >> 24] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t index[4];
    std::uint32_t s = target ^ 0xFFFFFFFFu;
    for (int k = 3; k >= 0; --k) {
        index[k] = byTop[s >> 24];
        s = (s ^ table[index[k]]) << 8;
    }
    std::uint32_t c = static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(prefix.data()), static_cast<uInt>(prefix.size()))) ^
                      0xFFFFFFFFu;
    std::string bytes;
    for (int k = 0; k < 4; ++k) {
        const auto b = static_cast<std::uint8_t>((c ^ index[k]) & 0xFF);
        bytes += static_cast<char>(b);
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return bytes;
}

}  // namespace

TEST(Map, EachDiskIsDrawnOneCellARecordWithItsFilesOutlined) {
    D88CUT_NEEDS_POSIX_SHELL();
    // The probe imports the XML module as well as starting python3, so an interpreter without it
    // skips the test instead of failing it later.
    if (std::system("python3 -c 'import xml.etree.ElementTree' > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is missing";
    }
    const testimage::ScratchDir cwd;
    cwd.write("demo.d88", testimage::demoImage());
    cwd.write("damaged.d88", damagedDiskA());
    cwd.write("read_maps.py", testimage::bytesOf(kReadMaps));
    // This run without --map is the reference twice over: its report must equal that of the
    // drawing run, and its record counts are what the cells are compared with.
    const testimage::ProcessResult plain =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "demo.d88", "damaged.d88"}, cwd.path());
    const testimage::ProcessResult drawn =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--map", "maps", "demo.d88", "damaged.d88"}, cwd.path());
    // Status 0 is expected although damaged.d88 has a CRC error and a lost track: damage in an
    // image is something to report and draw, not a failure of the run.
    ASSERT_EQ(0, drawn.status) << drawn.err;
    EXPECT_EQ("", drawn.err);
    EXPECT_EQ(plain.out, drawn.out) << "the pictures change nothing of the report";

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cwd.path() / "maps"))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no set order, so the names are sorted before they are compared. As
    // the whole list is compared, a stray file in the folder fails the test too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"damaged.d88.disk0.svg", "demo.d88.disk0.svg", "demo.d88.disk1.svg",
                                        "demo.d88.disk2.svg"}),
              names);

    const e2e::ToolRun read = e2e::runScript(
        "cd maps && python3 ../read_maps.py demo.d88.disk0.svg demo.d88.disk1.svg demo.d88.disk2.svg "
        "damaged.d88.disk0.svg",
        {}, cwd);
    ASSERT_EQ(0, read.process.status) << read.process.err;
    // One cell a record, as the report counts them.
    std::istringstream counts(recordsOf(plain.out));
    // Three numbers for the disks of demo.d88 and one for damaged.d88, in the order of the command
    // line. A number missing from the report leaves its string empty, and the comparison below
    // then fails.
    std::string a, b, c, d;
    counts >> a >> b >> c >> d;
    // Each line is the name, the cell count, the sorted file names, the state of R 7 and the
    // absent flag. The damaged disk differs from Disk A in all of the last three: MUS103 to MUS105
    // are not outlined, the state is data-crc and track 22 is absent.
    EXPECT_EQ("demo.d88.disk0.svg " + a + " MUS100 MUS101 MUS102 MUS103 MUS104 MUS105 MUS106 MUS107 MUS108 sound no\n" +
                  "demo.d88.disk1.svg " + b +
                  " DRIVER MUS200 MUS201 MUS202 MUS203 MUS204 MUS205 MUS206 sound no\n"
                  "demo.d88.disk2.svg " +
                  c +
                  " MUS300 MUS301 MUS302 MUS303 MUS304 MUS305 MUS306 MUS307 MUS308 MUS309 sound no\n"
                  "damaged.d88.disk0.svg " +
                  d + " MUS100 MUS101 MUS102 MUS106 MUS107 MUS108 data-crc yes\n",
              read.process.out);
}

TEST(Map, NamesAreSafeAndNothingIsWrittenThroughALinkOrOverTheImage) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    const Bytes demoA = testimage::buildImage({testimage::demoDisk('A')});
    // The path is 2 + 150 + 4 = 156 bytes long, well past the 100 at which a name is cut.
    const std::string longName = "e/" + std::string(150, 'x') + ".d88";
    for (const std::string& path : {std::string("a/Game.d88"), std::string("b/Game.d88"), std::string("c/game.d88"),
                                    std::string("d/\x01..odd name.d88"), longName}) {
        fs::create_directories((cwd.path() / path).parent_path());
        cwd.write(path, demoA);
    }
    fs::create_directory(cwd.path() / "maps");
    cwd.write("outside", testimage::bytesOf("kept"));
    // The link stands at the very name that the picture of a/Game.d88 will get, so a plain open
    // for writing would follow it and change "outside".
    fs::create_symlink(cwd.path() / "outside", cwd.path() / "maps" / "a_Game.d88.disk0.svg");
    const testimage::ProcessResult run = testimage::runProcess(
        D88INFO_BINARY, {"d88info", "--summary", "--map=maps", "a", "b", "c", "d", "e"}, cwd.path());
    ASSERT_EQ(0, run.status) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cwd.path() / "maps")) {
        names.push_back(entry.path().filename().string());
        // symlink_status does not follow links, so a link left in place fails here even when it
        // leads to a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry.path()))) << entry.path();
    }
    std::sort(names.begin(), names.end());
    // A name past 100 bytes is cut, and the CRC32 of its whole chain keeps it
    // apart.
    char crc[16];
    // The sum is taken over the path as given, with its slash, not over the cleaned name. The text
    // is a hyphen and eight hexadecimal digits, which with the closing null fills 10 of the 16
    // bytes.
    std::snprintf(crc, sizeof crc, "-%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(longName.data()), static_cast<uInt>(longName.size())));
    // A slash and the control byte each become an underscore, so "d/\x01..odd" turns into
    // "d__..odd", while spaces, dots and case are kept. The cut name is 2 + 89 + 9 = 100 bytes
    // before ".disk0.svg".
    EXPECT_EQ(
        (std::vector<std::string>{"a_Game.d88.disk0.svg", "b_Game.d88.disk0.svg", "c_game.d88.disk0.svg",
                                  "d__..odd name.d88.disk0.svg", "e_" + std::string(89, 'x') + crc + ".disk0.svg"}),
        names);
    EXPECT_TRUE(testimage::sameBytes(testimage::bytesOf("kept"), testimage::readFile(cwd.path() / "outside")));

    // A name that is the image itself (a hard link of it) is refused, and
    // the image stays as it was; so is a folder that is a file.
    const fs::path image = cwd.path() / "a" / "Game.d88";
    // The run above left a regular file at this name, and create_hard_link throws if the name is
    // taken.
    fs::remove(cwd.path() / "maps" / "a_Game.d88.disk0.svg");
    fs::create_hard_link(image, cwd.path() / "maps" / "a_Game.d88.disk0.svg");
    const testimage::ProcessResult over =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--map", "maps", "a/Game.d88"}, cwd.path());
    EXPECT_EQ(1, over.status);
    EXPECT_EQ("d88info: maps/a_Game.d88.disk0.svg: is the image itself; not replaced\n", over.err);
    EXPECT_TRUE(testimage::sameBytes(demoA, testimage::readFile(image)));
    const testimage::ProcessResult notFolder =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--map", "outside", "a/Game.d88"}, cwd.path());
    EXPECT_EQ(1, notFolder.status);
    // The folder is checked before any of the report is printed, so standard output stays empty.
    EXPECT_EQ("", notFolder.out);
    EXPECT_EQ("d88info: --map: outside: not a folder\n", notFolder.err);
}

TEST(Map, AFullFileSystemLeavesNoPartOfAPicture) {
    if (!testimage::canMount()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const testimage::ScratchDir cwd, folder;
    cwd.write("demo.d88", testimage::demoImage());
    // Room for one picture of the three.
    ASSERT_TRUE(testimage::hasPosixShell());
    const e2e::ToolRun mounted =
        e2e::runScript(R"(mount -t tmpfs -o size=600k tmpfs "$2")", {folder.path().string()}, cwd);
    ASSERT_EQ(0, mounted.process.status) << mounted.process.err;
    const testimage::ProcessResult run = testimage::runProcess(
        D88INFO_BINARY, {"d88info", "--summary", "--map", folder.path().string(), "demo.d88"}, cwd.path());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    e2e::runScript(R"(umount "$2" || umount -l "$2")", {folder.path().string()}, cwd);
    EXPECT_EQ(1, run.status);
    // Each picture is tried on its own.
    EXPECT_EQ("d88info: " + folder.path().string() + "/demo.d88.disk1.svg: No space left on device\n" +
                  "d88info: " + folder.path().string() + "/demo.d88.disk2.svg: No space left on device\n",
              run.err);
    EXPECT_EQ(std::vector<std::string>{"demo.d88.disk0.svg"}, names) << "a picture is whole or not there";
}

// A folder that takes no new file (a read-only file system): each picture
// says so, and none is claimed.
TEST(Map, AFolderThatTakesNoFileSaysSoForEachPicture) {
    if (!testimage::canMount()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const testimage::ScratchDir cwd, folder;
    cwd.write("demo.d88", testimage::demoImage());
    ASSERT_TRUE(testimage::hasPosixShell());
    const e2e::ToolRun mounted =
        e2e::runScript(R"(mount -t tmpfs -o ro,size=600k tmpfs "$2")", {folder.path().string()}, cwd);
    ASSERT_EQ(0, mounted.process.status) << mounted.process.err;
    const testimage::ProcessResult run = testimage::runProcess(
        D88INFO_BINARY, {"d88info", "--summary", "--json", "--map", folder.path().string(), "demo.d88"}, cwd.path());
    e2e::runScript(R"(umount "$2" || umount -l "$2")", {folder.path().string()}, cwd);
    EXPECT_EQ(1, run.status);
    std::string said;
    for (int disk = 0; disk < 3; ++disk) {
        said += "d88info: " + folder.path().string() + "/demo.d88.disk" + std::to_string(disk) +
                ".svg: Read-only file system\n";
    }
    EXPECT_EQ(said, run.err);
    EXPECT_EQ(std::string::npos, run.out.find("\"map\"")) << "no picture is named that is not there";
}

TEST(Map, NoPictureReplacesAFileTheRunReadsAndNoTwoShareAName) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    const Bytes demoA = testimage::buildImage({testimage::demoDisk('A')});
    // An archive named as the picture of its own member would be: the name
    // cut at 91 bytes, and a member name whose last four bytes force the
    // CRC32 of the chain to the one in the archive's name.
    const std::string crcText = "-1234abcd";
    const std::string archiveName = std::string(91, 'v') + crcText + ".disk0.svg";
    std::string member;
    for (int attempt = 0; member.empty(); ++attempt) {
        const std::string start = "m" + std::to_string(attempt);
        const std::string forcing = crcForcing(archiveName + "__" + start, 0x1234abcdu);
        if (forcing.find_first_of(std::string("/\\\0", 3)) == std::string::npos) member = start + forcing;
    }
    const Bytes archive = testarchive::archiveOf({{member, demoA}}, "zip");
    cwd.write(archiveName, archive);
    // A picture's name that another file holds, and one a later path is.
    cwd.write("notes.d88.disk0.svg", testimage::bytesOf("my notes\n"));
    cwd.write("x.d88", demoA);
    cwd.write("x.d88.disk0.svg", testarchive::archiveOf({{"in.d88", demoA}}, "zip"));
    // Chains that meet in one name: a member twice, a folder and a name.
    cwd.write("dup.zip", testarchive::archiveOf({{"dup.d88", demoA}, {"dup.d88", demoA}}, "zip"));
    fs::create_directories(cwd.path() / "sub");
    cwd.write("sub/x.d88", demoA);
    cwd.write("sub_x.d88", demoA);
    cwd.write("notes.d88", demoA);
    const auto given = testimage::directoryContents(cwd.path());

    const testimage::ProcessResult run =
        testimage::runProcess(D88INFO_BINARY,
                              {"d88info", "--summary", "--json", "--map", ".", archiveName, "notes.d88", "x.d88",
                               "x.d88.disk0.svg", "dup.zip", "sub/x.d88", "sub_x.d88"},
                              cwd.path());
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("d88info: ./" + archiveName + ": is a file this run was given; not replaced\n" +
                  "d88info: ./notes.d88.disk0.svg: is no picture of d88info; not replaced\n"
                  "d88info: ./x.d88.disk0.svg: is a file this run was given; not replaced\n",
              run.err);
    // Every file there before is as it was.
    for (const auto& [name, bytes] : given) {
        SCOPED_TRACE(name);
        if (fs::is_directory(cwd.path() / name)) continue;
        EXPECT_TRUE(testimage::sameBytes(bytes, testimage::readFile(cwd.path() / name)));
    }
    // Each JSON line names the file that holds its disk's picture, or none.
    std::vector<std::string> maps;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json entry = nlohmann::json::parse(line);
        if (!entry.contains("disks")) continue;
        for (const auto& disk : entry["disks"]) maps.push_back(disk.value("map", std::string("-")));
    }
    EXPECT_EQ(
        (std::vector<std::string>{"-", "-", "-", "x.d88.disk0.svg__in.d88.disk0.svg", "dup.zip__dup.d88.disk0.svg",
                                  "dup.zip__dup.d88-2.disk0.svg", "sub_x.d88.disk0.svg", "sub_x.d88-2.disk0.svg"}),
        maps);
    for (std::size_t i = 3; i < maps.size(); ++i) EXPECT_TRUE(fs::is_regular_file(cwd.path() / maps[i])) << maps[i];

    // Nor is a FIFO at a picture's name opened, to wait for a writer.
    if (testimage::hasPosixShell()) {
        ASSERT_EQ(0, e2e::runScript("mkfifo fifo.d88.disk0.svg", {}, cwd).process.status);
        cwd.write("fifo.d88", demoA);
        const testimage::ProcessResult fifo =
            testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--map", ".", "fifo.d88"}, cwd.path());
        EXPECT_EQ(1, fifo.status);
        EXPECT_EQ("d88info: ./fifo.d88.disk0.svg: is no picture of d88info; not replaced\n", fifo.err);
    }

    // A picture of an earlier run is replaced; names apart only in case are one.
    cwd.write("Game.d88", demoA);
    cwd.write("game.D88", demoA);
    const testimage::ProcessResult again = testimage::runProcess(
        D88INFO_BINARY, {"d88info", "--summary", "--map", ".", "sub_x.d88", "Game.d88", "game.D88"}, cwd.path());
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_TRUE(fs::exists(cwd.path() / "game.D88-2.disk0.svg"));
}

TEST(Map, MissingFoldersAreMadeAndThePicturesFolderIsNotWalked) {
    const testimage::ScratchDir cwd;
    fs::create_directories(cwd.path() / "shelf");
    cwd.write("shelf/a.d88", testimage::buildImage({testimage::demoDisk('A')}));
    const auto run = [&](const char* jobs) {
        return testimage::runProcess(D88INFO_BINARY,
                                     {"d88info", "--summary", "-j", jobs, "--map", "shelf/p/q", "shelf"}, cwd.path());
    };
    const testimage::ProcessResult first = run("1");
    EXPECT_EQ(0, first.status) << first.err;
    EXPECT_TRUE(fs::is_regular_file(cwd.path() / "shelf/p/q/shelf_a.d88.disk0.svg"));
    for (const char* jobs : {"1", "2"}) {
        const testimage::ProcessResult later = run(jobs);
        EXPECT_NE(std::string::npos,
                  later.out.find("total: 1 image, 1 disk: 1 sound, 0 with notes, 0 damaged (0 where d88cut cuts), "
                                 "0 unreadable; 0 entries skipped;"))
            << later.out;
    }
}

namespace {

std::size_t countOf(const Bytes& bytes, const std::string& what) {
    const std::string text(bytes.begin(), bytes.end());
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(Map, EachRecordIsDrawnOnceAndAPictureIsBounded) {
    const testimage::ScratchDir cwd;
    struct Case {
        const char* name;
        int disks, records;
        std::size_t cellsEach;
    } cases[] = {
        // Each record once, though 164 walks pass most of them.
        {"staggered.d88", 1, 464, 464},
        // A walk runs on into the next disks: their records are not drawn
        // again in each earlier disk's picture.
        {"staggered64.d88", 64, 464, 464},
        // More records than a picture draws.
        {"long.d88", 1, 20000, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = testimage::staggeredStartsImage(c.disks, c.records);
        cwd.write(c.name, image);
        const std::string folder = std::string("maps-") + c.name;
        const testimage::ProcessResult run =
            testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--map", folder, c.name}, cwd.path());
        EXPECT_EQ(0, run.status) << run.err;
        std::size_t total = 0;
        for (int d = 0; d < c.disks; ++d) {
            const Bytes svg =
                testimage::readFile(cwd.path() / folder / (std::string(c.name) + ".disk" + std::to_string(d) + ".svg"));
            EXPECT_EQ(c.cellsEach, countOf(svg, "<rect class='cell'")) << d;
            EXPECT_LE(svg.size(), std::size_t{8} << 20);
            total += svg.size();
        }
        // What the pictures add up to grows with the image, not with the
        // walks over it.
        EXPECT_LE(total, image.size() / 16 * 700 + static_cast<std::size_t>(c.disks) * 200000) << total;
    }
}

TEST(Map, APathsMarksAreEscapedInThePicture) {
    if (!testimage::hasPosixFiles()) GTEST_SKIP() << "no file name here holds < > or \"";
    const testimage::ScratchDir cwd;
    const std::string name = "a&b<c>'\"\x7f.d88";
    cwd.write(name, testimage::buildImage({testimage::demoDisk('A')}));
    const testimage::ProcessResult run =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--map", "m", name}, cwd.path());
    EXPECT_EQ(0, run.status) << run.err;
    const Bytes svg = testimage::readFile(cwd.path() / "m" / "a_b_c____.d88.disk0.svg");
    const std::string text(svg.begin(), svg.end());
    // The name is not printable text (DEL): it is shown escaped, and each
    // mark of XML as its entity.
    EXPECT_NE(std::string::npos,
              text.find("<title>a&amp;b&lt;c&gt;&apos;&quot;\\x7F.d88, disk 0 &quot;DEMO DISK A&quot;</title>"))
        << text.substr(0, 600);
}

// A member named in CP932 (Japanese Windows' zip, an LHA): its picture is
// named by the characters the name spells, never by its bytes taken as
// UTF-8 (half-width kana would make Thaana letters).
TEST(Map, APictureOfAMemberInCp932IsNamedByItsCharacters) {
    const testimage::ScratchDir cwd;
    const Bytes demoA = testimage::buildImage({testimage::demoDisk('A')});
    // "ゲーム.d88" and the half-width "ｹﾞｰﾑ.d88".
    cwd.write("j.zip", testarchive::archiveOf(
                           {{"\x83\x51\x81\x5b\x83\x80.d88", demoA}, {"\xb9\xde\xb0\xd1.d88", demoA}}, "zip"));
    cwd.write("j.lzh", testarchive::archiveOf({{"\x83\x51\x81\x5b\x83\x80.d88", demoA}}, "lha"));
    const testimage::ProcessResult run =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--map", "m", "j.zip", "j.lzh"}, cwd.path());
    EXPECT_EQ(0, run.status) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cwd.path() / "m")) {
        const auto u8 = entry.path().filename().u8string();
        names.emplace_back(u8.begin(), u8.end());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"j.lzh__\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88.disk0.svg",
                                        "j.zip__\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88.disk0.svg",
                                        "j.zip__\xef\xbd\xb9\xef\xbe\x9e\xef\xbd\xb0\xef\xbe\x91.d88.disk0.svg"}),
              names);
}

// Each cell's state as the report judges its record, and a track's row that
// is absent apart from one that is not read.
TEST(Map, EachCellShowsItsRecordsStateAndEachMissingRowWhy) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (std::system("python3 -c 'import xml.etree.ElementTree' > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is missing";
    }
    testimage::Disk disk = testimage::demoDisk('A');
    disk.record(20, 7)->deleted = 0x10;  // deleted data
    disk.record(20, 8)->status = 0xB0;   // a data CRC error
    disk.record(21, 2)->r = 1;           // R 1 twice
    disk.record(23, 1)->data.resize(128);
    disk.record(23, 1)->n = 0;  // 128 bytes, N 0
    // A count one more than its 16 records: its walk runs on to the disk's
    // end, its row is cut at 256 cells, and the next track's is drawn there.
    for (testimage::Record& rec : disk.track(24)->records) rec.sectorCount = 17;
    disk.removeTrack(22);
    disk.trackOffsetFields[26] = 0xFFFFFF;  // past the disk
    // Track 27 starts where track 24 does: its row draws on where 24's was cut.
    const Bytes built = testimage::buildImage({disk});
    disk.trackOffsetFields[27] =
        static_cast<std::uint32_t>(built[0x20 + 24 * 4] | built[0x21 + 24 * 4] << 8 | built[0x22 + 24 * 4] << 16);
    const testimage::ScratchDir cwd;
    cwd.write("d.d88", testimage::buildImage({disk}));
    cwd.write("read_rows.py", testimage::bytesOf(kReadRows));
    const testimage::ProcessResult drawn =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--map", ".", "d.d88"}, cwd.path());
    ASSERT_EQ(0, drawn.status) << drawn.err;
    const e2e::ToolRun read = e2e::runScript("python3 read_rows.py d.d88.disk0.svg", {}, cwd);
    ASSERT_EQ(0, read.process.status) << read.process.err;
    EXPECT_EQ(
        "20 sound*6 deleted*1 data-crc*1 sound*8 256 0 MUS100 MUS101 MUS102\n"
        "21 sound*1 duplicate*1 sound*14 256 0 MUS102\n"
        "22 absent\n"
        "23 sound*16 128 0 \n"
        "24 sound*16 run-on*240 256 0 +640 more MUS106 MUS107 MUS108\n"
        "25 16 records drawn in track 24's row\n"
        "26 not read: its offset is out of range\n"
        "27 run-on*256 256 0 +384 more 256 records drawn in track 24's row\n",
        read.process.out);

    // A walk that runs on to its disk's end: what follows (the next disk's
    // first record) is no record of this disk, neither drawn nor counted.
    testimage::Disk first = testimage::demoDisk('A');
    testimage::Track& last = first.tracks.back();
    for (testimage::Record& rec : last.records) rec.sectorCount = static_cast<std::uint16_t>(last.records.size() + 1);
    cwd.write("two.d88", testimage::buildImage({first, testimage::demoDisk('B')}));
    const testimage::ProcessResult twoDisks =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--map", ".", "two.d88"}, cwd.path());
    EXPECT_EQ(0, twoDisks.status) << twoDisks.err;
    const Bytes svg = testimage::readFile(cwd.path() / "two.d88.disk0.svg");
    EXPECT_EQ(std::string::npos, std::string(svg.begin(), svg.end()).find("outside the disk"));
}
