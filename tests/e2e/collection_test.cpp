// d88info over collections: folders and archives (made here by libarchive's
// writer, and by jlha and gcab where they are there), nested, named in CP932,
// encrypted, damaged or hostile; --summary, -j and the JSON schema.
#include <gtest/gtest.h>
#include <zlib.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>

#include "tests/e2e/tool_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"
#include "tests/support/fingerprint_lines.h"
#include "tests/support/fs_images.h"

using namespace e2e;
using testarchive::archiveOf;
using testarchive::Member;

namespace {

namespace fs = std::filesystem;

// The tool runs inside the scratch folder, so the tests pass relative names and the chains they
// compare carry no path of the machine. The name put in front of the arguments takes the place of
// argv[0]; without it the first real argument would be taken for the program's name.
testimage::ProcessResult info(const testimage::ScratchDir& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), "d88info");
    return testimage::runProcess(D88INFO_BINARY, args, cwd.path());
}

// The totals' time is the one figure that changes from run to run.
std::string withoutTime(const std::string& out) {
    // Only a figure at the end of a line matches: "; 0.42 s" before a newline becomes "; T s".
    // Everything else in the totals is still compared digit for digit.
    return std::regex_replace(out, std::regex(R"(; [0-9.]+ s\n)"), "; T s\n");
}

// The letters give the order of the disks in the image, and a letter may come more than once. For
// two letters the result is one file with both disks, one behind the other.
Bytes imageOf(std::initializer_list<char> letters) {
    std::vector<testimage::Disk> disks;
    for (const char letter : letters) disks.push_back(testimage::demoDisk(letter));
    return testimage::buildImage(disks);
}

// The summary line of a sound image of demo disks: "1 disk (A)" names them.
std::string soundLine(const std::string& chain, const std::string& disks, int files) {
    std::string contents;
    for (std::size_t i = disks.find('('); i < disks.size(); ++i) {
        if (disks[i] < 'A' || disks[i] > 'C') continue;
        const std::string line = testimage::contentLine(testimage::demoDisk(disks[i]));
        contents += " " + line.substr(line.find("SHA-1 ") + 6, 8);
    }
    return "sound      " + chain + ": " + disks + "; " + std::to_string(files) + " of " + std::to_string(files) +
           " files whole, cut sound; content" + contents + "\n";
}

// A gzip stream of `first`, then `mebibytes` MiB of zeros: a member of 1 MiB,
// repeated (a file of many gzip members is one stream to every reader).
Bytes gzipOf(const Bytes& first, int mebibytes) {
    Bytes all;
    const auto add = [&all](const Bytes& bytes) {
        // compressBound reckons with the short zlib wrapper. A gzip header and trailer take more,
        // and the 64 bytes leave room for them, so that the single deflate call below can finish
        // the member.
        Bytes member(compressBound(static_cast<uLong>(bytes.size())) + 64);
        z_stream z{};
        // Window bits of 31 are 15 for the largest window plus 16, which makes zlib write a gzip
        // wrapper instead of its own.
        deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
        z.next_in = const_cast<Bytef*>(bytes.data());
        z.avail_in = static_cast<uInt>(bytes.size());
        z.next_out = member.data();
        z.avail_out = static_cast<uInt>(member.size());
        deflate(&z, Z_FINISH);
        member.resize(z.total_out);
        deflateEnd(&z);
        all.insert(all.end(), member.begin(), member.end());
    };
    add(first);
    const Bytes zeros(1 << 20, 0);
    Bytes block;
    {
        // The zeros are compressed once, and the finished member is cut out of the end of `all` to
        // be appended again. Compressing thousands of MiB anew would give the same bytes and take
        // far longer.
        const std::size_t before = all.size();
        add(zeros);
        block.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    // Starts at 1 because add(zeros) has already put the first MiB there: 8192 MiB are that one
    // and 8191 copies.
    for (int i = 1; i < mebibytes; ++i) all.insert(all.end(), block.begin(), block.end());
    return all;
}

// Output with the totals' time taken out, in text and in JSON.
std::string steady(const std::string& out) {
    // Takes the time out of both forms, so a caller can compare runs without knowing which mode
    // wrote them. The class of characters includes e, + and - because a very short time may be
    // written with an exponent, as 9.1e-05.
    return std::regex_replace(withoutTime(out), std::regex(R"("seconds":[0-9.e+-]+)"), "\"seconds\":0");
}

// The shell's `command -v` exits with 0 when it finds the tool. The check for a POSIX shell stands
// first, so that no command is started where there is none to understand it. The name goes into
// the command unquoted and has to be a plain word.
bool toolThere(const char* tool) {
    return testimage::hasPosixShell() &&
           std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(Collection, FolderIsWalkedInOrderAndOnlyItsImagesAreChecked) {
    const testimage::ScratchDir cwd;
    const fs::path shelf = cwd.path() / "shelf";
    fs::create_directories(shelf / "a");
    testimage::writeFile(shelf / "b.d88", imageOf({'A', 'B'}));
    testimage::writeFile(shelf / "a" / "UPPER.D77", imageOf({'C'}));
    testimage::writeFile(shelf / "a" / "noext", imageOf({'A'}));  // found by its first bytes
    testimage::writeFile(shelf / "notes.txt", testimage::bytesOf("a list of the disks\nand what is on them\n"));
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    png.resize(4096, 0x5A);
    testimage::writeFile(shelf / "pic.png", png);
    std::mt19937 random(7);
    Bytes noise(8192);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    testimage::writeFile(shelf / "random.bin", noise);
    testimage::writeFile(shelf / "tool.exe", testimage::readFile(D88CUT_BINARY));
    testimage::writeFile(shelf / "z.zip", archiveOf({{"in/a.d88", imageOf({'A'})}}, "zip"));
    bool linked = false;
    if (testimage::hasPosixFiles()) {
        fs::create_directory_symlink("a", shelf / "link");  // a link to a folder is not followed
        linked = true;
    }
    const testimage::ProcessResult run = info(cwd, {"--summary", "shelf"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_EQ(soundLine("shelf/a/UPPER.D77", "1 disk (C)", 10) + soundLine("shelf/a/noext", "1 disk (A)", 9) +
                  soundLine("shelf/b.d88", "2 disks (A, B)", 17) +
                  soundLine("shelf/z.zip -> in/a.d88", "1 disk (A)", 9) +
                  "total: 4 images, 5 disks: 4 sound, 0 with notes, 0 damaged (0 where d88cut cuts), 0 unreadable; " +
                  (linked ? "5 entries" : "4 entries") + " skipped; " +
                  std::to_string(3 * imageOf({'A'}).size() + imageOf({'B'}).size() + imageOf({'C'}).size()) +
                  " bytes read; T s\n",
              withoutTime(run.out));
}

TEST(Collection, EachArchiveFormatIsRead) {
    const Bytes game = imageOf({'A'});
    const std::vector<Member> members = {{"README.txt", testimage::bytesOf("read me\n")}, {"disk/GAME.d88", game}};
    struct Case {
        const char* file;
        std::string format, filter, options;
    } cases[] = {
        {"set.zip", "zip", "", ""},
        {"set-stored.zip", "zip", "", "zip:compression=store"},
        {"set.7z", "7zip", "", ""},
        {"set.tar.gz", "ustar", "gzip", ""},
        {"set.tar.bz2", "ustar", "bzip2", ""},
        {"set.tar.xz", "ustar", "xz", ""},
        {"set.tar.lzma", "ustar", "lzma", ""},
        {"set.tar.zst", "ustar", "zstd", ""},
        {"set.tar.lz4", "pax", "lz4", ""},
        {"set.cpio", "cpio", "", ""},
        {"set.iso", "iso9660", "", ""},
        {"set.rar", "rar", "", ""},
    };
    const testimage::ScratchDir cwd;
    // The comma operator writes the file before its name is passed on, so the image is there when
    // the tool starts. This run on the bare image gives the text the reports from the archives are
    // held against.
    const std::string alone = info(cwd, {(cwd.write("GAME.d88", game), "GAME.d88")}).out;
    // Everything from the first line break on. The first line names the source and differs for
    // each archive, so it is put together anew in the loop.
    const std::string body = alone.substr(alone.find('\n'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes archive = archiveOf(members, c.format, c.filter, c.options);
        // The Windows build's libarchive has no zstd or lz4.
        if (caseHasNoCounterpart(archive.empty() && !testimage::hasPosixFiles(), std::string("a ") + c.file)) continue;
        ASSERT_FALSE(archive.empty());
        cwd.write(c.file, archive);
        const testimage::ProcessResult summary = info(cwd, {"--summary", c.file});
        EXPECT_EQ(0, summary.status) << summary.err;
        // Position 0 means that the output begins with this line, so README.txt, stored ahead of
        // the image, must not have left a line of its own before it.
        EXPECT_EQ(0u, summary.out.find(soundLine(std::string(c.file) + " -> disk/GAME.d88", "1 disk (A)", 9)))
            << summary.out;
        // The report of a member is the image's own, under its chain.
        const testimage::ProcessResult full = info(cwd, {c.file});
        EXPECT_EQ("image: " + std::string(c.file) + " -> disk/GAME.d88" + body, full.out);
    }
    // An archive whose own name is not ASCII is opened by that name on every
    // system.
    const std::string japanese = "\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xb9\xe3\x82\xaf.zip";
    cwd.write(japanese, archiveOf(members, "zip"));
    const testimage::ProcessResult named = info(cwd, {"--summary", japanese});
    EXPECT_EQ(0, named.status) << named.err;
    // The search begins at ".zip", behind the Japanese part, so the result does not depend on how
    // that part is shown.
    EXPECT_NE(std::string::npos, named.out.find(".zip -> disk/GAME.d88: 1 disk (A); 9 of 9 files whole")) << named.out;
    // A file compressed whole holds the image of its name without the suffix.
    cwd.write("GAME.d88.gz", archiveOf({{"data", game}}, "raw", "gzip"));
    // The raw format stores no member names, so "data" is lost when the file is written. The
    // expected GAME.d88 can only come from the name of the file itself, less its ".gz".
    EXPECT_EQ(0u,
              info(cwd, {"--summary", "GAME.d88.gz"}).out.find(soundLine("GAME.d88.gz -> GAME.d88", "1 disk (A)", 9)));
}

TEST(Collection, LhaAndCabinetArchivesOfDebiansToolsAreRead) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    cwd.write("GAME.d88", imageOf({'B'}));
    struct Case {
        const char* tool;
        const char* script;
        const char* archive;
    } cases[] = {
        {"jlha", "jlha a set.lzh GAME.d88 > /dev/null", "set.lzh"},
        {"gcab", "gcab -c set.cab GAME.d88", "set.cab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        if (caseHasNoCounterpart(!toolThere(c.tool), std::string(c.tool) + " is not installed")) continue;
        // The archive is made by the installed tool itself, inside the scratch folder. If that
        // fails the test stops here, because the run after it would only complain about a missing
        // file.
        ASSERT_EQ(0, std::system(("cd '" + cwd.path().string() + "' && " + c.script).c_str()));
        const testimage::ProcessResult run = info(cwd, {"--summary", c.archive});
        EXPECT_EQ(0u, run.out.find(soundLine(std::string(c.archive) + " -> GAME.d88", "1 disk (B)", 8)))
            << run.out << run.err;
    }
}

TEST(Collection, ArchivesInsideArchivesAreReadToADepthOfFour) {
    const Bytes game = imageOf({'C'});
    const Bytes level4 = archiveOf({{"deep.d88", game}}, "7zip");
    const Bytes level3 = archiveOf({{"l4.7z", level4}}, "zip");
    const Bytes level2 = archiveOf({{"l3.zip", level3}}, "ustar", "gzip");
    const Bytes level1 = archiveOf({{"l2.tar.gz", level2}, {"beside.d88", game}}, "zip");
    const Bytes tooDeep = archiveOf({{"l1.zip", level1}}, "zip");
    const testimage::ScratchDir cwd;
    cwd.write("l1.zip", level1);
    cwd.write("l0.zip", tooDeep);
    const std::string deep = "l1.zip -> l2.tar.gz -> l3.zip -> l4.7z -> deep.d88";
    EXPECT_EQ(soundLine(deep, "1 disk (C)", 10) + soundLine("l1.zip -> beside.d88", "1 disk (C)", 10) +
                  "total: 2 images, 2 disks: 2 sound, 0 with notes, 0 damaged (0 where d88cut cuts), 0 unreadable; 0 "
                  "entries skipped; " +
                  std::to_string(2 * game.size()) + " bytes read; T s\n",
              withoutTime(info(cwd, {"--summary", "l1.zip"}).out));
    // One level more: the archive at the fifth is not opened, and said.
    const testimage::ProcessResult tooFar = info(cwd, {"--summary", "l0.zip"});
    const std::string out = withoutTime(tooFar.out);
    EXPECT_EQ(std::string::npos, out.find("deep.d88")) << out;
    const std::string said =
        "l0.zip -> l1.zip -> l2.tar.gz -> l3.zip -> l4.7z: an archive inside 4 others: nested "
        "deeper than the walk goes, not read";
    EXPECT_NE(std::string::npos, out.find("unreadable " + said + "\n")) << out;
    EXPECT_EQ("d88info: " + said + "\n", tooFar.err);
    // The archive is counted apart from the images.
    EXPECT_NE(std::string::npos, out.find("1 image, 1 disk: 1 sound")) << out;
    EXPECT_NE(std::string::npos, out.find("0 unreadable; 1 archive unreadable; 0 entries skipped")) << out;
    EXPECT_EQ(1, tooFar.status);
}

// A file compressed whole inside an archive is found by its first bytes,
// whatever its name, and read as the file it holds.
TEST(Collection, CompressedFilesInsideAnArchiveAreFoundByTheirBytes) {
    const Bytes game = imageOf({'B'});
    std::vector<Member> members;
    std::string expected;
    std::vector<std::string> filters = {"gzip", "bzip2", "xz", "lzma"};
#ifndef _WIN32
    filters.insert(filters.end(), {"zstd", "lz4"});  // not in the Windows build
#endif
    for (const std::string& filter : filters) {
        const Bytes compressed = archiveOf({{"data", game}}, "raw", filter);
        ASSERT_FALSE(compressed.empty()) << filter;
        members.push_back({"packed-" + filter, compressed});
        expected += soundLine("set.zip -> packed-" + filter + " -> packed-" + filter + ".data", "1 disk (B)", 8);
    }
    const testimage::ScratchDir cwd;
    cwd.write("set.zip", archiveOf(members, "zip"));
    const testimage::ProcessResult run = info(cwd, {"--summary", "set.zip"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(expected, run.out.substr(0, run.out.find("total: ")));
}

// What holds no bytes of its own (a link, a FIFO, a device) is skipped and
// counted; a folder with nothing in it is said, and checks nothing.
TEST(Collection, LinksDevicesAndEmptyFoldersAreSaid) {
    const Bytes game = imageOf({'A'});
    const testimage::ScratchDir cwd;
    cwd.write("odd.tar", archiveOf({{"game.d88", game},
                                    {"soft.d88", {}, "symlink", "game.d88"},
                                    {"hard.d88", {}, "hardlink", "game.d88"},
                                    {"pipe.d88", {}, "fifo"},
                                    {"dev.d88", {}, "device"}},
                                   "ustar"));
    fs::create_directories(cwd.path() / "empty" / "inner");
    const testimage::ProcessResult run = info(cwd, {"--summary", "odd.tar", "empty"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(soundLine("odd.tar -> game.d88", "1 disk (A)", 9) +
                  "total: 1 image, 1 disk: 1 sound, 0 with notes, 0 damaged (0 where d88cut cuts), 0 unreadable; 4 "
                  "entries skipped; " +
                  std::to_string(game.size()) + " bytes read; T s\n",
              withoutTime(run.out));
    EXPECT_EQ("d88info: empty: a folder with no file in it: nothing to check\n", run.err);
    EXPECT_EQ(1, info(cwd, {"--check", "empty"}).status);
}

// Folders deeper than the longest path the system takes: the image at the
// bottom cannot be opened by its path, and is said so, not dropped.
TEST(Collection, APathLongerThanTheSystemTakesIsSaid) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    cwd.write("game", imageOf({'A'}));
    const std::string name(250, 'd');
    // 20 folders deep: 5,020 bytes of path, beyond 4,096. Each is entered by
    // its own name, which the system takes at any depth.
    ASSERT_EQ(0, e2e::runScript("exec 3< game && for i in $(seq 20); do mkdir " + name + " && cd " + name +
                                    "; done && cat <&3 > GAME.d88",
                                {}, cwd)
                     .process.status);
    const testimage::ProcessResult run = info(cwd, {"--summary", "--check", "."});
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.out.find("unreadable ./" + name + "/")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(": File name too long\n")) << run.out;
    EXPECT_NE(
        std::string::npos,
        run.out.find("total: 2 images, 1 disk: 1 sound, 0 with notes, 0 damaged (0 where d88cut cuts), 1 unreadable; "))
        << run.out;
    // rm takes a tree of any depth; the scratch folder's removal may not.
    EXPECT_EQ(0, e2e::runScript("rm -rf " + name, {}, cwd).process.status);
}

TEST(Collection, MemberNamesInCp932AreShownAsTextBesideTheirBytes) {
    const testimage::ScratchDir cwd;
    // "ゲーム.d88" as Japanese Windows stores it in a zip (no UTF-8 flag), and
    // as UTF-8.
    const std::string cp932 = "\x83\x51\x81\x5b\x83\x80.d88";
    cwd.write("j.zip", archiveOf({{cp932, imageOf({'A'})}}, "zip"));
    const testimage::ProcessResult text = info(cwd, {"j.zip"});
    EXPECT_EQ(0u, text.out.find("image: j.zip -> \\x83Q\\x81[\\x83\\x80.d88 (UTF-8: j.zip -> \xe3\x82\xb2\xe3\x83\xbc"
                                "\xe3\x83\xa0.d88)\n"))
        << text.out;
    // A terminal that shows UTF-8 reads the characters first.
    if (!caseHasNoCounterpart(!toolThere("script"), "script (bsdutils) makes the terminal here")) {
        const ToolRun terminal = runScript(
            R"(LC_ALL=C.UTF-8 script -qec "'$2' j.zip" typescript > /dev/null; cat typescript)", {D88INFO_BINARY}, cwd);
        EXPECT_NE(std::string::npos,
                  terminal.process.out.find("image: j.zip -> \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88 (bytes: j.zip "
                                            "-> \\x83Q\\x81[\\x83\\x80.d88)\r\n"))
            << terminal.process.out;
    }
    const testimage::ProcessResult json = info(cwd, {"--json", "j.zip"});
    EXPECT_NE(std::string::npos,
              json.out.find("\"source\":[\"j.zip\",\"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88\"],\"source_escaped\":["
                            "\"j.zip\",\"\\\\x83Q\\\\x81[\\\\x83\\\\x80.d88\"]"))
        << json.out;
    // A long name: 120 characters, each three bytes of UTF-8.
    std::string longName, longText;
    for (int i = 0; i < 120; ++i) {
        longName += "\x83\x51";
        longText += "\xe3\x82\xb2";
    }
    cwd.write("long.zip", archiveOf({{longName + ".d88", imageOf({'A'})}}, "zip"));
    const testimage::ProcessResult summary = info(cwd, {"--summary", "long.zip"});
    EXPECT_EQ(0u, summary.out.find("sound      long.zip -> " + longText + ".d88: ")) << summary.out;
    // "ソフト.d88", whose second byte is 0x5C, the byte of '\\': one name, in
    // a zip (whose reader takes '\\' for a folder's separator) and in a tar.
    const std::string soft = "\x83\x5c\x83\x74\x83\x67.d88";
    for (const std::string format : {"zip", "ustar"}) {
        SCOPED_TRACE(format);
        cwd.write("s." + format, archiveOf({{soft, imageOf({'A'})}}, format));
        const testimage::ProcessResult both = info(cwd, {"--summary", "--json", "s." + format});
        EXPECT_NE(std::string::npos, both.out.find("\"source\":[\"s." + format +
                                                   "\",\"\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.d88\"],"
                                                   "\"source_escaped\":[\"s." +
                                                   format + "\",\"\\\\x83\\\\x5C\\\\x83t\\\\x83g.d88\"]"))
            << both.out;
    }
}

// LHA names in Shift_JIS, as LHA on Japanese systems writes them: a level-0
// header made here, and the real tool's level-2 header with its encoding
// set to MS932. Each is read, its bytes kept beside its characters.
TEST(Collection, ShiftJisLhaNamesAreRead) {
    const testimage::ScratchDir cwd;
    // "星の迷宮.d88", and "ソフト.d88", whose second byte is that of '\\'.
    const std::string star = "\x90\xaf\x82\xcc\x96\xc0\x8b\x7b.d88";
    const std::string starText = "\xe6\x98\x9f\xe3\x81\xae\xe8\xbf\xb7\xe5\xae\xae.d88";
    const std::string soft = "\x83\x5c\x83\x74\x83\x67.d88";
    cwd.write("made.lzh", archiveOf({{star, imageOf({'A'})}, {soft, imageOf({'B'})}}, "lha"));
    std::vector<std::string> archives = {"made.lzh"};
    if (!caseHasNoCounterpart(!toolThere("jlha"), "jlha is not installed")) {
        cwd.write(starText, imageOf({'A'}));
        ASSERT_EQ(0, std::system(("cd '" + cwd.path().string() + "' && JAVA_TOOL_OPTIONS=-Dlha.encoding=MS932 jlha a " +
                                  "tool.lzh '" + starText + "' > /dev/null 2>&1")
                                     .c_str()));
        archives.push_back("tool.lzh");
    }
    for (const std::string& name : archives) {
        SCOPED_TRACE(name);
        const testimage::ProcessResult run = info(cwd, {"--summary", "--json", name});
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_NE(std::string::npos,
                  run.out.find("\"source\":[\"" + name + "\",\"" + starText + "\"],\"source_escaped\":[\"" + name +
                               "\",\"\\\\x90\\\\xAF\\\\x82\\\\xCC\\\\x96\\\\xC0\\\\x8B{.d88\"]"))
            << run.out;
    }
    const testimage::ProcessResult both = info(cwd, {"--summary", "made.lzh"});
    EXPECT_EQ(soundLine("made.lzh -> " + starText, "1 disk (A)", 9) +
                  soundLine("made.lzh -> \xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.d88", "1 disk (B)", 8),
              withoutTime(both.out).substr(0, withoutTime(both.out).find("total:")));
}

// A zip that flags its names as UTF-8 but stores CP932 bytes: libarchive
// gives no name for such a member, which is then named by its place and
// checked for what it holds (here a damaged image, which is said so).
TEST(Collection, AMemberWhoseNameCannotBeReadIsStillChecked) {
    Bytes damaged = imageOf({'A'});
    damaged[0x20] = 0xFF;  // track 0 leaves the file: no boot sector
    const std::string cp932 = "\x90\xaf\x82\xcc\x96\xc0\x8b\x7b.d88";
    const std::string placeholder(cp932.size(), 'N');
    Bytes zip = archiveOf({{placeholder, damaged}, {"B.d88", imageOf({'B'})}}, "zip");
    // The name's bytes, and the flag of UTF-8 names in both its headers.
    for (std::size_t at = 0; at + 4 <= zip.size(); ++at) {
        if (std::equal(placeholder.begin(), placeholder.end(), zip.begin() + static_cast<std::ptrdiff_t>(at))) {
            std::copy(cp932.begin(), cp932.end(), zip.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (zip[at] == 'P' && zip[at + 1] == 'K' && zip[at + 2] == 1 && zip[at + 3] == 2) zip[at + 9] |= 0x08;
        if (zip[at] == 'P' && zip[at + 1] == 'K' && zip[at + 2] == 3 && zip[at + 3] == 4) zip[at + 7] |= 0x08;
    }
    const testimage::ScratchDir cwd;
    cwd.write("flagged.zip", zip);
    const testimage::ProcessResult run = info(cwd, {"--summary", "--check=dump", "flagged.zip"});
    EXPECT_EQ(3, run.status);  // a damaged dump
    EXPECT_EQ(0u, run.out.find("damaged    flagged.zip -> <member 1: its name cannot be read>: 1 disk ")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(soundLine("flagged.zip -> B.d88", "1 disk (B)", 8))) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(" 0 entries skipped;")) << run.out;
}

TEST(Collection, EncryptedCorruptAndTruncatedArchivesAreSaidAndTheWalkGoesOn) {
    const Bytes game = imageOf({'A'});
    const testimage::ScratchDir cwd;
    const Bytes encrypted = archiveOf({{"secret.d88", game}}, "zip", "", "zip:encryption=zipcrypt", "password");
    ASSERT_FALSE(encrypted.empty());
    cwd.write("1-enc.zip", encrypted);
    const Bytes whole = archiveOf({{"x.d88", game}, {"y.d88", game}}, "ustar", "gzip");
    // Half of the compressed bytes: the gzip stream breaks off in the middle, with no trailer.
    cwd.write("2-cut.tar.gz", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    cwd.write("3-fine.d88", game);
    const testimage::ProcessResult run = info(cwd, {"--summary", "."});
    EXPECT_EQ(1, run.status);
    // The digits in front of the file names fix the order of the walk and with it the order of the
    // messages. The second message is compared only up to the archive's name.
    EXPECT_EQ(0u, run.err.find("d88info: ./1-enc.zip -> secret.d88: encrypted: not read\nd88info: ./2-cut.tar.gz"))
        << run.err;
    EXPECT_NE(std::string::npos, run.out.find("unreadable ./1-enc.zip -> secret.d88: encrypted: not read\n"))
        << run.out;
    // The sound image comes after both bad archives, so its line shows that neither of them ended
    // the walk. The exit status is 1 all the same.
    EXPECT_NE(std::string::npos, run.out.find(soundLine("./3-fine.d88", "1 disk (A)", 9))) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("2 unreadable")) << run.out;
    // No password is asked for: standard input is never read.
    EXPECT_EQ(1, info(cwd, {"--check", "1-enc.zip"}).status);
}

// The first part of a split RAR: a whole member, then a header cut short,
// where libarchive fails and gives no reason. It is that archive's line,
// alone, in a folder, a tar or a zip, and the images beside it are checked.
TEST(Collection, ARarCutInsideAHeaderIsItsOwnLine) {
    const Bytes game = imageOf({'A'});
    Bytes split = archiveOf({{"GAME.d88", game}}, "rar");
    split.resize(split.size() - 7);  // no end block: the next header, cut
    const Bytes next = archiveOf({{"MORE.d88", Bytes(10, 0)}}, "rar");
    split.insert(split.end(), next.begin() + 20, next.begin() + 30);
    const testimage::ScratchDir cwd;
    fs::create_directories(cwd.path() / "shelf");
    cwd.write("split.rar", split);
    cwd.write("shelf/a.rar", split);
    cwd.write("shelf/b.d88", game);
    cwd.write("in.tar", archiveOf({{"a.rar", split}, {"b.d88", game}}, "ustar"));
    cwd.write("in.zip", archiveOf({{"a.rar", split}, {"b.d88", game}}, "zip"));
    const std::string cut = ": unreadable archive: cut short, damaged, or of a kind this build does not read\n";
    struct Case {
        const char* input;
        std::string out;
    } cases[] = {
        {"split.rar", soundLine("split.rar -> GAME.d88", "1 disk (A)", 9) + "unreadable split.rar" + cut},
        {"shelf", soundLine("shelf/a.rar -> GAME.d88", "1 disk (A)", 9) + "unreadable shelf/a.rar" + cut +
                      soundLine("shelf/b.d88", "1 disk (A)", 9)},
        {"in.tar", soundLine("in.tar -> a.rar -> GAME.d88", "1 disk (A)", 9) + "unreadable in.tar -> a.rar" + cut +
                       soundLine("in.tar -> b.d88", "1 disk (A)", 9)},
        {"in.zip", soundLine("in.zip -> a.rar -> GAME.d88", "1 disk (A)", 9) + "unreadable in.zip -> a.rar" + cut +
                       soundLine("in.zip -> b.d88", "1 disk (A)", 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const testimage::ProcessResult run = info(cwd, {"--summary", c.input});
        EXPECT_EQ(1, run.status) << run.err;
        EXPECT_EQ(0u, run.out.find(c.out)) << run.out;
    }
}

// Each compressor's own check of what it holds: a flipped bit anywhere past
// a gzip header, and a wrong check or length in the trailer of each kind,
// makes the member unreadable, whether the stream is an image compressed
// whole or a tar.
TEST(Collection, ACompressedStreamIsTakenOnlyWhereItsOwnCheckHolds) {
    const Bytes game = imageOf({'A'});
    const testimage::ScratchDir cwd;
    const Bytes gz = gzipOf(game, 0);
    const auto flipped = [](Bytes bytes, std::size_t at, std::uint8_t bits) {
        bytes[at] ^= bits;
        return bytes;
    };
    for (std::size_t i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const std::size_t at = 10 + (gz.size() - 10) * i / 40;
        cwd.write("flip.d88.gz", flipped(gz, at, static_cast<std::uint8_t>(1u << (i % 8))));
        const testimage::ProcessResult run = info(cwd, {"--summary", "--check=dump", "flip.d88.gz"});
        EXPECT_EQ(1, run.status) << run.out;
        EXPECT_EQ(0u, run.out.find("unreadable flip.d88.gz")) << run.out;
    }
    struct Case {
        const char* name;
        Bytes bytes;
        std::string line;
    } cases[] = {
        {"crc.d88.gz", flipped(gz, gz.size() - 8, 0x01),
         "unreadable crc.d88.gz -> crc.d88: damaged gzip stream: incorrect data check\n"},
        {"length.d88.gz", flipped(gz, gz.size() - 1, 0x01),
         "unreadable length.d88.gz -> length.d88: damaged gzip stream: incorrect length check\n"},
        {"set.tar.gz",
         [&] {
             const Bytes tar = archiveOf({{"GAME.d88", game}}, "ustar", "gzip");
             return flipped(tar, tar.size() - 6, 0x10);
         }(),
         soundLine("set.tar.gz -> GAME.d88", "1 disk (A)", 9) +
             "unreadable set.tar.gz: unreadable archive: damaged gzip stream: incorrect data check\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cwd.write(c.name, c.bytes);
        const testimage::ProcessResult run = info(cwd, {"--summary", "--check=dump", c.name});
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(0u, run.out.find(c.line)) << run.out;
    }
    // The other compressors' checks, as their libraries make them: the
    // last bytes of each stream belong to its check. (libarchive writes zstd
    // frames with no checksum, which then holds nothing to check.)
    for (const char* filter : {"bzip2", "xz", "lz4"}) {
        SCOPED_TRACE(filter);
        Bytes bytes = archiveOf({{"data", game}}, "raw", filter);
        if (caseHasNoCounterpart(bytes.empty(), std::string("this build's libarchive writes no ") + filter)) continue;
        bytes[bytes.size() - 2] ^= 0x01;
        cwd.write("c.d88.x", bytes);
        const testimage::ProcessResult run = info(cwd, {"--summary", "--check=dump", "c.d88.x"});
        EXPECT_EQ(1, run.status) << run.out;
        EXPECT_EQ(0u, run.out.find("unreadable c.d88.x")) << run.out;
    }
}

// What is read alone is read nested: files compressed whole by lzip,
// compress and zstd behind a skippable frame (as pzstd writes it), and a
// zip behind a program (one that unpacks itself), each inside a zip; a
// program that holds no archive is skipped, not unreadable. And a file
// whose disk's name begins as an archive's magic is checked as an image.
TEST(Collection, CompressedFilesAndSelfExtractingZipsAreReadNested) {
    const Bytes game = imageOf({'A'});
    std::vector<Member> members;
    for (const char* filter : {"lzip", "compress", "zstd"}) {
        Bytes bytes = archiveOf({{"data", game}}, "raw", filter);
        if (caseHasNoCounterpart(bytes.empty(), std::string("this build's libarchive writes no ") + filter)) continue;
        if (std::string(filter) == "zstd") {
            const Bytes skippable = {0x50, 0x2A, 0x4D, 0x18, 4, 0, 0, 0, 'p', 'z', 's', 't'};
            bytes.insert(bytes.begin(), skippable.begin(), skippable.end());
        }
        members.push_back({std::string("game.") + filter, bytes});
    }
    Bytes program = testimage::bytesOf("MZ");
    program.resize(4096, 0x90);
    Bytes selfExtracting = program;
    const Bytes zip = archiveOf({{"GAME.d88", game}}, "zip");
    selfExtracting.insert(selfExtracting.end(), zip.begin(), zip.end());
    members.push_back({"setup.exe", selfExtracting});
    members.push_back({"tool.exe", program});
    const testimage::ScratchDir cwd;
    cwd.write("outer.zip", archiveOf(members, "zip"));
    const testimage::ProcessResult run = info(cwd, {"--summary", "outer.zip"});
    EXPECT_EQ(0, run.status) << run.err;
    for (std::size_t i = 0; i + 2 < members.size(); ++i) {
        const std::string& name = members[i].name;
        EXPECT_NE(
            std::string::npos,
            run.out.find(soundLine("outer.zip -> " + name + " -> " + name.substr(0, name.find('.')), "1 disk (A)", 9)))
            << run.out;
    }
    EXPECT_NE(std::string::npos, run.out.find(soundLine("outer.zip -> setup.exe -> GAME.d88", "1 disk (A)", 9)))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find(", 0 unreadable; 1 entry skipped;")) << run.out;
    // The same made by the tools people use: each file compressed whole,
    // inside a zip.
    const testimage::ScratchDir tools;
    tools.write("GAME.d88", game);
    struct Made {
        const char* tool;
        const char* script;
        const char* file;
    } made[] = {
        {"pzstd", "pzstd -q -p 2 GAME.d88 -o game.zst", "game.zst"},
        {"lz4", "lz4 -q -l GAME.d88 game.lz4", "game.lz4"},
        {"lzip", "lzip -k -c GAME.d88 > game.lz", "game.lz"},
        {"compress", "compress -c GAME.d88 > game.Z", "game.Z"},
    };
    std::vector<Member> byTools;
    for (const Made& m : made) {
        if (caseHasNoCounterpart(!toolThere(m.tool), std::string(m.tool) + " is not installed")) continue;
        ASSERT_EQ(0, std::system(("cd '" + tools.path().string() + "' && " + m.script).c_str())) << m.tool;
        byTools.push_back({m.file, testimage::readFile(tools.path() / m.file)});
    }
    if (!byTools.empty()) {
        cwd.write("tools.zip", archiveOf(byTools, "zip"));
        const testimage::ProcessResult nested = info(cwd, {"--summary", "tools.zip"});
        EXPECT_EQ(0, nested.status) << nested.err;
        for (const Member& m : byTools) {
            const std::string inner = m.name.substr(0, m.name.find('.'));
            EXPECT_NE(std::string::npos,
                      nested.out.find(soundLine("tools.zip -> " + m.name + " -> " + inner, "1 disk (A)", 9)))
                << m.name << "\n"
                << nested.out;
        }
    }
    // Disks named as archives begin.
    for (const char* diskName : {"BZh91AY&SY", "GA-lh5-", "070707"}) {
        SCOPED_TRACE(diskName);
        testimage::Disk disk = testimage::demoDisk('A');
        disk.name = diskName;
        cwd.write("noname", testimage::buildImage({disk}));
        const testimage::ProcessResult alone = info(cwd, {"--summary", "noname"});
        EXPECT_EQ(0, alone.status) << alone.out;
        EXPECT_EQ(0u, alone.out.find("sound      noname: 1 disk (A)")) << alone.out;
    }
}

// A 7z whose last member alone is encrypted: 7-Zip's own tool appends it so.
// libarchive cannot pass over its bytes once it has decoded the member
// before; that member is one line, and nothing else is said lost.
TEST(Collection, AnEncryptedLastMemberOf7zIsOneLine) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (!toolThere("7zz")) GTEST_SKIP() << "7zz (7zip) is not installed";
    const testimage::ScratchDir cwd;
    cwd.write("a.d88", imageOf({'A'}));
    cwd.write("b.d88", imageOf({'B'}));
    ASSERT_EQ(0, std::system(("cd '" + cwd.path().string() +
                              "' && 7zz a set.7z a.d88 > /dev/null && 7zz a -pword set.7z b.d88 > /dev/null")
                                 .c_str()));
    const testimage::ProcessResult run = info(cwd, {"--summary", "set.7z"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(soundLine("set.7z -> a.d88", "1 disk (A)", 9) + "unreadable set.7z -> b.d88: encrypted: not read\n",
              run.out.substr(0, run.out.find("total: ")))
        << run.out;
    EXPECT_NE(std::string::npos,
              run.out.find("1 sound, 0 with notes, 0 damaged (0 where d88cut cuts), 1 unreadable; 0 "))
        << run.out;
    EXPECT_EQ("d88info: set.7z -> b.d88: encrypted: not read\n", run.err);
}

// libarchive finds a zip's members by its central directory and, where a
// place there is wrong, finds none and says nothing; unzip reads them in the
// order they lie. So does the walk then, and says the directory is wrong.
TEST(Collection, AZipWhoseDirectoryIsWrongIsReadInOrderAndSaidSo) {
    const Bytes game = imageOf({'A'});
    const std::vector<Member> two = {{"a.d88", game}, {"b.d88", game}};
    const std::string wrong =
        "zip whose central directory is wrong: read in the order its members lie (1 found), "
        "missing any after the directory";
    const struct {
        const char* name;
        Bytes zip;
        int status;
        std::string out;
    } cases[] = {
        {"whole.zip", testarchive::zipWithDirectoryAfter(two, 2), 0,
         soundLine("whole.zip -> a.d88", "1 disk (A)", 9) + soundLine("whole.zip -> b.d88", "1 disk (A)", 9)},
        {"after-one.zip", testarchive::zipWithDirectoryAfter(two, 1), 1,
         soundLine("after-one.zip -> a.d88", "1 disk (A)", 9) + "unreadable after-one.zip: " + wrong + "\n"},
        {"first.zip", testarchive::zipWithDirectoryAfter(two, 0), 1,
         "unreadable first.zip: zip whose central directory leads to no member\n"},
        {"empty.zip", testarchive::zipWithDirectoryAfter({}, 0), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testimage::ScratchDir cwd;
        cwd.write(c.name, c.zip);
        const testimage::ProcessResult run = info(cwd, {"--summary", c.name});
        EXPECT_EQ(c.status, run.status);
        EXPECT_EQ(c.out, run.out.substr(0, run.out.find("total: "))) << run.out;
    }
}

TEST(Collection, HostileArchivesEndBoundedAndShowTheirNamesEscaped) {
    D88CUT_NEEDS_POSIX_SHELL();
    const Bytes game = imageOf({'A'});
    const testimage::ScratchDir cwd;
    // Names that would be paths elsewhere, controls, and one of 64 KiB.
    const std::string longName = std::string(65536 - 4, 'n') + ".d88";
    cwd.write(
        "names.tar",
        archiveOf(
            {{"../../escape.d88", game}, {"/etc/absolute.d88", game}, {"\x1b[2Jcontrol\n.d88", game}, {longName, game}},
            "pax"));
    // 100,000 empty members.
    std::vector<Member> empties;
    for (int i = 0; i < 100000; ++i) empties.push_back({"e" + std::to_string(i), {}});
    cwd.write("empty.tar", archiveOf(empties, "ustar"));
    // A disk header, then 8 GiB of zeros, in 8 MB: decompressed only to its
    // last disk and 16 MiB after it.
    cwd.write("zeros.d88.gz", gzipOf(Bytes(game.begin(), game.begin() + 688), 8192));
    // An archive of archives of archives of members of zeros that are no
    // images: each is looked at, none is read whole.
    const Bytes leafZip = archiveOf({{"zeros.bin", Bytes(64 << 20, 0)}}, "zip");
    std::vector<Member> level;
    for (int i = 0; i < 16; ++i) level.push_back({"l" + std::to_string(i) + ".zip", leafZip});
    const Bytes zip2 = archiveOf(level, "zip", "", "zip:compression=store");
    level.clear();
    for (int i = 0; i < 16; ++i) level.push_back({"m" + std::to_string(i) + ".zip", zip2});
    cwd.write("bomb.zip", archiveOf(level, "zip", "", "zip:compression=store"));

    const auto before = testimage::directoryContents(cwd.path());
    // Memory: what d88info needs to start, and 64 MiB (not under the
    // sanitizers, whose shadow memory fits no such limit).
    std::string limit = "";
    if (!D88CUT_SANITIZED) {
        const long base = startingMemoryKib(D88INFO_BINARY);
        ASSERT_NE(0, base);
        limit = "ulimit -v " + std::to_string(base + 65536) + "; ";
    }
    const ToolRun run =
        runScript(limit + R"("$2" -j 1 --summary names.tar empty.tar zeros.d88.gz bomb.zip)", {D88INFO_BINARY}, cwd);
    const std::string out = withoutTime(run.process.out);
    EXPECT_EQ(0, run.process.status) << run.process.err;
    EXPECT_NE(std::string::npos, out.find("names.tar -> ../../escape.d88: 1 disk (A)")) << out;
    EXPECT_NE(std::string::npos, out.find("names.tar -> /etc/absolute.d88: 1 disk (A)")) << out;
    EXPECT_NE(std::string::npos, out.find("names.tar -> \\x1B[2Jcontrol\\x0A.d88: 1 disk (A)")) << out;
    EXPECT_NE(std::string::npos, out.find("names.tar -> " + longName + ": 1 disk (A)")) << out.size();
    EXPECT_NE(std::string::npos, out.find("zeros.d88.gz -> zeros.d88: ")) << out;
    EXPECT_NE(std::string::npos, out.find("total: 5 images, ")) << out;
    EXPECT_NE(std::string::npos, out.find("; 100256 entries skipped; ")) << out;
    EXPECT_NE(std::string::npos, out.find("notes      zeros.d88.gz -> zeros.d88: 1 disk (-)")) << out;
    EXPECT_NE(std::string::npos, out.find(" " + std::to_string(5 * game.size() + 688 + (16u << 20)) + " bytes read"))
        << out;
    // Nothing is written anywhere a name says.
    EXPECT_EQ(before, testimage::directoryContents(cwd.path()));
    EXPECT_FALSE(fs::exists(cwd.path().parent_path() / "escape.d88"));
}

TEST(Collection, ProgressShowsOnATerminalAndNeverInAFile) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (!toolThere("script")) GTEST_SKIP() << "script (bsdutils) makes the terminal here";
    if (D88CUT_SANITIZED) GTEST_SKIP() << "two runs of seconds each are too long under the sanitizers";
    const testimage::ScratchDir cwd;
    const Bytes game = imageOf({'A'});
    // A run of some seconds: an image in gigabytes of zeros, whose disk's size
    // field says nearly 2 GiB.
    Bytes header(game.begin(), game.begin() + 688);
    testimage::putLe32(header, 0x1C, 0x7FFFFF00u);
    cwd.write("zeros.d88.gz", gzipOf(header, 4096));
    const ToolRun tty =
        runScript(R"(script -qec "'$2' -j 1 --summary zeros.d88.gz" typescript > /dev/null; cat typescript)",
                  {D88INFO_BINARY}, cwd);
    EXPECT_NE(std::string::npos, tty.process.out.find("\rd88info: 1 of 1 images, 2147.5 MB")) << tty.process.out;
    EXPECT_NE(std::string::npos, tty.process.out.find("\r\033[K")) << "the line is cleared";
    const ToolRun file =
        runScript(R"("$2" -j 1 --summary zeros.d88.gz > /dev/null 2> err; cat err)", {D88INFO_BINARY}, cwd);
    EXPECT_EQ("", file.process.out);
}

TEST(Collection, EveryNumberOfWorkersWritesTheSameBytes) {
    const testimage::ScratchDir cwd;
    const fs::path shelf = cwd.path() / "shelf";
    fs::create_directories(shelf);
    for (int i = 0; i < 24; ++i) {
        testimage::Disk disk = testimage::demoDisk("ABC"[i % 3]);
        if (i % 4 == 1) disk.removeTrack(20 + i % 5);
        if (i % 5 == 2) disk.record(30, 2)->status = 0xB0;
        testimage::writeFile(shelf / ("img" + std::to_string(i) + ".d88"), testimage::buildImage({disk}));
    }
    testimage::writeFile(shelf / "set.zip",
                         archiveOf({{"a.d88", imageOf({'A', 'B'})}, {"b.d77", imageOf({'C'})}}, "zip"));
    // A zip of many members, which several readers share out: images, a text,
    // a zip inside; the same with a byte of one member's data broken, and
    // encrypted.
    std::vector<Member> members;
    for (int i = 0; i < 12; ++i) {
        testimage::Disk disk = testimage::demoDisk("ABC"[i % 3]);
        if (i % 3 == 1) disk.record(10, 3)->status = 0xB0;
        members.push_back({"m" + std::to_string(i) + ".d88", testimage::buildImage({disk})});
    }
    members.push_back({"notes.txt", testimage::bytesOf(std::string(5000, 'n'))});
    members.push_back({"inner.zip", archiveOf({{"in.d88", imageOf({'B'})}}, "zip")});
    // Names in CP932 (a zip's and an LHA's), a nest as deep as the walk
    // goes, and a gzip whose trailer is wrong: each reader reads them as one
    // reader does.
    members.push_back({"\x83\x51\x81\x5b\x83\x80.d88", imageOf({'A'})});
    members.push_back({"set.lzh", archiveOf({{"\x83\x5c\x83\x74\x83\x67.d88", imageOf({'C'})}}, "lha")});
    members.push_back(
        {"nest2.zip",
         archiveOf({{"nest3.zip", archiveOf({{"nest4.zip", archiveOf({{"deep.d88", imageOf({'A'})}}, "zip")}}, "zip")}},
                   "zip")});
    Bytes badTrailer = gzipOf(imageOf({'B'}), 0);
    badTrailer[badTrailer.size() - 8] ^= 0x01;
    members.push_back({"bad.d88.gz", badTrailer});
    const Bytes manyZip = archiveOf(members, "zip");
    testimage::writeFile(shelf / "many.zip", manyZip);
    Bytes broken = manyZip;
    broken[broken.size() / 2] ^= 0xFF;
    testimage::writeFile(shelf / "broken.zip", broken);
    testimage::writeFile(shelf / "locked.zip", archiveOf(members, "zip", "", "zip:encryption=zipcrypt", "password"));
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, {"--json", "--tracks"}, {"--summary"}, {"--summary", "--json"}}) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"-j", "1", "shelf"});
        const testimage::ProcessResult one = info(cwd, args);
        if (mode.size() == 1) {
            EXPECT_NE(
                std::string::npos,
                one.out.find(soundLine("shelf/many.zip -> \xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88", "1 disk (A)", 9)))
                << one.out;
            EXPECT_NE(std::string::npos,
                      one.out.find(soundLine("shelf/many.zip -> set.lzh -> \xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.d88",
                                             "1 disk (C)", 10)))
                << one.out;
            EXPECT_NE(std::string::npos,
                      one.out.find(soundLine("shelf/many.zip -> nest2.zip -> nest3.zip -> nest4.zip -> deep.d88",
                                             "1 disk (A)", 9)))
                << one.out;
            EXPECT_NE(std::string::npos,
                      one.out.find("unreadable shelf/many.zip -> bad.d88.gz -> bad.d88: damaged gzip stream: "))
                << one.out;
        }
        for (const char* jobs : {"2", "8"}) {
            SCOPED_TRACE(jobs);
            args[args.size() - 2] = jobs;
            const testimage::ProcessResult many = info(cwd, args);
            EXPECT_EQ(one.status, many.status);
            EXPECT_TRUE(testimage::sameBytes(steady(one.out), steady(many.out)));
            EXPECT_EQ(one.err, many.err);
        }
    }
}

// A zip of many members is shared out among readers, each opening the file
// for itself; a zip of a few (a game's own) is read by one reader, since
// starting readers would cost more than it saves.
TEST(Collection, OnlyAZipOfManyMembersIsSharedOutAmongReaders) {
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const testimage::ScratchDir cwd;
    std::vector<Member> members;
    for (int i = 0; i < 8; ++i) members.push_back({"m" + std::to_string(i) + ".d88", imageOf({'A'})});
    cwd.write("many.zip", archiveOf(members, "zip"));
    members.resize(7);
    cwd.write("few.zip", archiveOf(members, "zip"));
    for (const auto& [zip, opens] : {std::pair<const char*, const char*>{"many.zip", "5"}, {"few.zip", "1"}}) {
        SCOPED_TRACE(zip);
        const ToolRun run =
            runScript(kUntracedLeaks + R"(strace -f -qq -o trace -e trace=openat "$2" -j 4 --summary "$3" > /dev/null
                                     status=$?; grep -c "\"$3\"" trace; rm trace; exit $status)",
                      {D88INFO_BINARY, zip}, cwd);
        EXPECT_EQ(0, run.process.status) << run.process.err;
        EXPECT_EQ(std::string(opens) + "\n", run.process.out);
    }
}

TEST(Collection, SummaryTotalsAgreeWithTheFullReports) {
    const testimage::ScratchDir cwd;
    const fs::path shelf = cwd.path() / "shelf";
    fs::create_directories(shelf);
    for (int i = 0; i < 9; ++i) {
        testimage::Disk disk = testimage::demoDisk("ABC"[i % 3]);
        if (i % 3 == 1) disk.removeTrack(39);  // DRIVER and MUS200 of Disk B missing: damaged
        if (i == 5) disk.writeProtect = 0x10;  // a note
        testimage::writeFile(shelf / ("img" + std::to_string(i) + ".d88"), testimage::buildImage({disk}));
    }
    // A disk that d88cut does not cut, with a data CRC error: a damaged dump
    // whose cut is nothing.
    testimage::Disk other = testimage::formattedDisk('S', 3);
    other.record(1, 2)->status = 0xB0;
    testimage::writeFile(shelf / "other.d88", testimage::buildImage({other}));
    const std::string full = info(cwd, {"--json", "shelf"}).out;
    long images = 0, damaged = 0, cutDamaged = 0, disks = 0, sound = 0, notes = 0;
    std::istringstream lines(full);
    for (std::string line; std::getline(lines, line);) {
        ++images;
        const nlohmann::json report = nlohmann::json::parse(line);
        if (report["verdict"] == "damaged") ++damaged;
        if (report["verdict"] == "sound") ++sound;
        if (report["verdict"] == "notes") ++notes;
        if (report["damaged"] == true) ++cutDamaged;
        EXPECT_EQ(report["damaged"] == true, report["cut_verdict"] == "damaged");
        for (std::size_t at = line.find("\"read_failed\""); at != std::string::npos;
             at = line.find("\"read_failed\"", at + 1))
            ++disks;
    }
    const std::string totals = withoutTime(info(cwd, {"--summary", "shelf"}).out);
    EXPECT_NE(std::string::npos,
              totals.find("total: " + std::to_string(images) + " images, " + std::to_string(disks) + " disks: "))
        << totals;
    EXPECT_NE(std::string::npos, totals.find(", " + std::to_string(damaged) + " damaged (" +
                                             std::to_string(cutDamaged) + " where d88cut cuts), "))
        << totals;
    EXPECT_NE(std::string::npos,
              totals.find(": " + std::to_string(sound) + " sound, " + std::to_string(notes) + " with notes, "))
        << totals;
    EXPECT_EQ(4, damaged);
    EXPECT_EQ(3, cutDamaged);
    EXPECT_EQ(1, notes);
    EXPECT_NE(std::string::npos, totals.find("damaged    shelf/other.d88: 1 disk (-); no file of Disk A, B or C;"))
        << totals;
    // --check keeps its meaning; --check=dump takes the dump's.
    EXPECT_EQ(0, info(cwd, {"--check", "shelf/other.d88"}).status);
    EXPECT_EQ(0, info(cwd, {"--check=cut", "shelf/other.d88"}).status);
    EXPECT_EQ(3, info(cwd, {"--check=dump", "shelf/other.d88"}).status);
    EXPECT_EQ(0, info(cwd, {"--check=dump", "shelf/img5.d88"}).status);  // notes are no damage
}

TEST(Collection, EveryJsonLineFollowsTheSchema) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (std::system("python3 -c 'import jsonschema' > /dev/null 2>&1") != 0) {
        if (D88CUT_REQUIRE_SCHEMA_CHECK) FAIL() << "python3-jsonschema is required";
        GTEST_SKIP() << "python3-jsonschema is not installed";
    }
    const testimage::ScratchDir cwd;
    testimage::Disk damaged = testimage::demoDisk('A');
    damaged.removeTrack(22);
    damaged.record(24, 11)->data.resize(10);
    damaged.trackOffsetFields[60] = 100;
    damaged.writeProtect = 0x10;
    cwd.write("damaged.d88", testimage::buildImage({damaged}));
    cwd.write("demo.d88", testimage::demoImage());
    cwd.write("set.zip", archiveOf({{"in.d88", imageOf({'B'})}, {"\x83\x51.d88", imageOf({'C'})}}, "zip"));
    cwd.write("enc.zip", archiveOf({{"s.d88", imageOf({'A'})}}, "zip", "", "zip:encryption=zipcrypt", "pw"));
    cwd.write("garbage.d88", testimage::bytesOf("not an image at all"));
    testimage::N88Disk n88("2D");
    n88.add({"PROG", "", 0x01, {0x00, 0xC0, 0x10, 0xC0}});
    n88.add({"GONE", "", 0x80, Bytes(300, 1)});
    n88.entry(1, 0) = 0x00;
    testimage::Disk n88Disk = n88.disk();
    n88Disk.record(n88Disk.tracks[0].index, 1)->status = 0xB0;
    cwd.write("n88.d88", testimage::buildImage({n88Disk}));
    // A DAT (ClrMamePro's text) whose one entry, a bad dump, is in.d88.
    const Bytes in = imageOf({'B'});
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0, in.data(), static_cast<uInt>(in.size())));
    cwd.write("set.dat", testimage::bytesOf("game ( name G rom ( name in.d88 size " + std::to_string(in.size()) +
                                            " crc " + crc + " status baddump ) )"));
    std::string lines;
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--json"},
                                                 {"--json", "--tracks"},
                                                 {"--json", "--summary"},
                                                 {"--json", "--letter", "b", "--tracks"},
                                                 {"--json", "--map", "maps"},
                                                 {"--json", "--summary", "--map", "maps"},
                                                 {"--json", "--dat", "set.dat"},
                                                 {"--json", "--summary", "--dat", "set.dat"},
                                                 {"--json", "--files", "--deleted"},
                                                 {"--json", "--summary", "--files"}}) {
        std::vector<std::string> args = mode;
        args.push_back(".");
        lines += info(cwd, args).out;
    }
    lines += info(cwd, {"--json", "--diff", "--files", "n88.d88", "n88.d88"}).out;
    cwd.write("lines.json", testimage::bytesOf(lines));
    const fs::path schema = fs::path(D88CUT_SOURCE_DIR) / "share" / "d88info-report.schema.json";
    const std::string script = R"(import json, sys
from jsonschema import Draft202012Validator
validator = Draft202012Validator(json.load(open(sys.argv[1])))
bad = 0
for n, line in enumerate(open(sys.argv[2], encoding='utf-8'), 1):
    for error in validator.iter_errors(json.loads(line)):
        bad += 1
        print(n, error.message[:200])
sys.exit(1 if bad else 0)
)";
    cwd.write("validate.py", testimage::bytesOf(script));
    const ToolRun run = runScript(R"(python3 validate.py "$2" lines.json)", {schema.string()}, cwd);
    EXPECT_EQ(0, run.process.status) << run.process.out << run.process.err;
    EXPECT_GT(std::count(lines.begin(), lines.end(), '\n'), 20);
    // Every entry has its line, the encrypted member's too; the bad dump is said.
    EXPECT_NE(std::string::npos, lines.find("\"read_error\":\"encrypted: not read\",\"verdict\":\"unreadable\"}"))
        << lines.substr(0, 2000);
    EXPECT_NE(std::string::npos, lines.find("\"bad_dump\":true")) << lines.substr(0, 2000);
    // A summary's disks name their letters, Disk A's too.
    EXPECT_NE(std::string::npos, lines.find("\"handled_as\":\"A\",\"index\":0,\"recognised_as\":\"A\"")) << lines;
}

TEST(Collection, NoCompressedFileStartsAProgram) {
    D88CUT_NEEDS_POSIX_SHELL();
    if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
    const Bytes game = imageOf({'A'});
    const testimage::ScratchDir cwd;
    // Every compressor libarchive's writer makes without a program, and the
    // first bytes of those it would read only through one.
    for (const char* filter : {"gzip", "bzip2", "xz", "lzma", "lzip", "zstd", "lz4", "compress", "uuencode"}) {
        const Bytes compressed = archiveOf({{"data", game}}, "raw", filter);
        if (!compressed.empty()) cwd.write(std::string("game-") + filter, compressed);
    }
    const std::string tail(64, 'x');
    cwd.write("game-grzip", testimage::bytesOf(std::string("GRZipII\x00\x02\x04:)", 12) + tail));
    cwd.write("game-lrzip", testimage::bytesOf("LRZI\x00\x06" + tail));
    cwd.write("game-lzop", testimage::bytesOf(std::string("\x89LZO\x00\x0D\x0A\x1A\x0A", 9) + tail));
    cwd.write("inner.zip", archiveOf({{"deep.d88.lrz", testimage::bytesOf("LRZI\x00\x06" + tail)}}, "zip"));
    // A file compressed whole holds its own name less the suffix, whatever
    // folder it stands in.
    fs::create_directory(cwd.path() / "game-in");
    cwd.write("game-in/GAME.D88.gz", archiveOf({{"data", game}}, "raw", "gzip"));
    const ToolRun run =
        runScript(kUntracedLeaks + R"(strace -f -qq -o trace -e trace=execve "$2" -j 2 --summary game-* inner.zip
                                     status=$?; grep -c execve trace; rm trace; exit $status)",
                  {D88INFO_BINARY}, cwd);
    EXPECT_EQ(1, run.process.status);
    // The one program started is d88info itself.
    ASSERT_GE(run.process.out.size(), 2u);
    EXPECT_EQ("\n1\n", run.process.out.substr(run.process.out.size() - 3)) << run.process.out;
    for (const char* compressor : {"grzip", "lrzip", "lzop"}) {
        const std::string line = std::string("unreadable game-") + compressor + ": compressed with " + compressor +
                                 ", not read by this build\n";
        EXPECT_NE(std::string::npos, run.process.out.find(line)) << run.process.out;
    }
    EXPECT_NE(
        std::string::npos,
        run.process.out.find("unreadable inner.zip -> deep.d88.lrz: compressed with lrzip, not read by this build"))
        << run.process.out;
    EXPECT_NE(std::string::npos, run.process.out.find("sound      game-gzip -> game-gzip.data: 1 disk (A)"))
        << run.process.out;
    EXPECT_NE(std::string::npos, run.process.out.find("sound      game-in/GAME.D88.gz -> GAME.D88: 1 disk (A)"))
        << run.process.out;
    // Said once, and never checked as an image of its own bytes as well.
    for (const char* name : {"game-grzip", "game-lrzip", "game-lzop"}) {
        std::size_t lines = 0;
        for (std::size_t at = run.process.out.find(name); at != std::string::npos;
             at = run.process.out.find(name, at + 1))
            ++lines;
        EXPECT_EQ(1u, lines) << name << "\n" << run.process.out;
    }
    // Only d88info's own words: nothing of a decompressor.
    EXPECT_EQ(
        "d88info: game-grzip: compressed with grzip, not read by this build\n"
        "d88info: game-lrzip: compressed with lrzip, not read by this build\n"
        "d88info: game-lzop: compressed with lzop, not read by this build\n"
        "d88info: inner.zip -> deep.d88.lrz: compressed with lrzip, not read by this build\n",
        run.process.err);
}

TEST(Collection, ANestedBombIsReadOnlyAsFarAsItsCheckNeeds) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    // Zips in a zip, each of members of 3 GiB of zeros named as images: 48
    // GiB in all, in about 50 MB.
    const std::uint32_t member = 3u << 30;
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) names.push_back("zeros" + std::to_string(i) + ".d88");
    const Bytes inner = testarchive::zipOfZeros(names, member);
    std::vector<Member> level;
    for (int i = 0; i < 4; ++i) level.push_back({"z" + std::to_string(i) + ".zip", inner});
    cwd.write("bomb.zip", archiveOf(level, "zip", "", "zip:compression=store"));
    std::string limit;
    if (!D88CUT_SANITIZED) {
        const long base = startingMemoryKib(D88INFO_BINARY);
        ASSERT_NE(0, base);
        limit = "ulimit -v " + std::to_string(base + 65536) + "; ";
    }
    const ToolRun run = runScript(limit + R"("$2" -j 2 --json bomb.zip)", {D88INFO_BINARY}, cwd);
    EXPECT_EQ(0, run.process.status) << run.process.err;
    std::istringstream lines(run.process.out);
    int reports = 0;
    for (std::string line; std::getline(lines, line); ++reports) {
        const nlohmann::json report = nlohmann::json::parse(line);
        std::string partly;
        for (const auto& a : report["anomalies"]) {
            if (a["kind"] == "partly-read") partly = a["particulars"][0];
        }
        EXPECT_EQ(
            "only the first 688 of the member's 3221225472 bytes (as the archive says) were decompressed: its "
            "first bytes are no disk header",
            partly);
        EXPECT_EQ(688, report["fingerprint"]["bytes"]);
        EXPECT_FALSE(report["fingerprint"]["whole"]);
    }
    EXPECT_EQ(16, reports);
}

TEST(Collection, AFileThatBeginsAsAnArchiveIsNeverCheckedAsAnImage) {
    const Bytes game = imageOf({'A'});
    const Bytes sevenZip = archiveOf({{"GAME.d88", game}}, "7zip");
    const Bytes gzip = archiveOf({{"data", game}}, "raw", "gzip");
    ASSERT_FALSE(sevenZip.empty());
    // A zip whose first header is spoiled, whose directory libarchive still
    // finds: a zip it cannot read.
    Bytes spoiledZip = archiveOf({{"GAME.d88", game}, {"MORE.d88", game}}, "zip");
    spoiledZip[1] = 'L';
    const testimage::ScratchDir cwd;
    fs::create_directories(cwd.path() / "shelf");
    const std::string unreadableArchive = ": unreadable archive: ";
    struct Case {
        const char* name;
        Bytes bytes;
        std::string said;
    } cases[] = {
        {"head.7z", Bytes(sevenZip.begin(), sevenZip.begin() + 32), unreadableArchive},
        {"half.7z", Bytes(sevenZip.begin(), sevenZip.begin() + static_cast<std::ptrdiff_t>(sevenZip.size() / 2)),
         unreadableArchive},
        {"short.7z", Bytes(sevenZip.begin(), sevenZip.end() - 1), unreadableArchive},
        {"noname", Bytes(sevenZip.begin(), sevenZip.begin() + static_cast<std::ptrdiff_t>(sevenZip.size() / 2)),
         unreadableArchive},
        {"spoiled.zip", spoiledZip, unreadableArchive},
        // A file compressed whole: what it holds is said.
        {"half.gz", Bytes(gzip.begin(), gzip.begin() + static_cast<std::ptrdiff_t>(gzip.size() / 2)),
         " -> half: truncated gzip input"},
        // Kinds this build does not read: said as such.
        {"set.xar", testimage::bytesOf(std::string("xar!\0\x1c\0\x01", 8) + std::string(100, 'x')),
         ": an archive of xar, not read by this build"},
        {"set.warc", testimage::bytesOf("WARC/1.0\r\nWARC-Type: warcinfo\r\n"),
         ": an archive of WARC, not read by this build"},
        {"lib.a", testimage::bytesOf("!<arch>\nGAME.d88/       "), ": an archive of ar, not read by this build"},
        {"set.mtree", testimage::bytesOf("#mtree\n./GAME.d88 type=file\n"),
         ": an archive of mtree, not read by this build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cwd.write(c.name, c.bytes);
        cwd.write(std::string("shelf/") + c.name, c.bytes);
        const testimage::ProcessResult run = info(cwd, {"--summary", c.name});
        EXPECT_EQ(1, run.status);
        EXPECT_EQ(0u, run.out.find(std::string("unreadable ") + c.name + c.said)) << run.out;
        EXPECT_EQ(std::string::npos, run.out.substr(0, run.out.find('\n')).find(" disk")) << "checked as an image";
        EXPECT_EQ(1, info(cwd, {"--check", c.name}).status);
    }
    // In a folder, each is said, not skipped.
    const testimage::ProcessResult folder = info(cwd, {"--summary", "shelf"});
    EXPECT_EQ(1, folder.status);
    EXPECT_NE(std::string::npos, folder.out.find(", 1 unreadable; 9 archives unreadable; 0 entries skipped;"))
        << folder.out;
    // An archive inside one, cut short.
    cwd.write("outer.zip", archiveOf({{"inner.7z", cases[1].bytes}}, "zip"));
    const testimage::ProcessResult inner = info(cwd, {"--summary", "outer.zip"});
    EXPECT_EQ(0u, inner.out.find("unreadable outer.zip -> inner.7z: unreadable archive: ")) << inner.out;
}

TEST(Collection, MemberNamesInUtf8AreReadInEveryFormatThatStoresThem) {
    const Bytes game = imageOf({'A'});
    const std::string game1 = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88";  // ゲーム.d88
    const std::string game2 = "\xe3\x83\x87\xe3\x83\xa2.d88";              // デモ.d88
    const testimage::ScratchDir cwd;
    struct Case {
        const char* file;
        std::string format, options;
    } cases[] = {
        {"u.zip", "zip", "zip:hdrcharset=UTF-8"}, {"u.7z", "7zip", ""},           {"u.tar", "pax", ""},
        {"u.cpio", "cpio", "hdrcharset=UTF-8"},   {"u.iso", "iso9660", "joliet"},
    };
    // libarchive's writer takes names in the locale's characters.
    std::vector<Bytes> archives;
    {
        const testarchive::NamesAsUtf8 utf8;
        for (const Case& c : cases) {
            archives.push_back(archiveOf({{game1, game}, {game2, game}}, c.format, "", c.options));
        }
    }
    for (std::size_t i = 0; i < archives.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        const Bytes& archive = archives[i];
        ASSERT_FALSE(archive.empty());
        cwd.write(c.file, archive);
        const std::string out = withoutTime(info(cwd, {"--summary", c.file}).out);
        // Each name read, and shown as the characters it names.
        EXPECT_EQ(0u, out.find(soundLine(std::string(c.file) + " -> " + game1, "1 disk (A)", 9) +
                               soundLine(std::string(c.file) + " -> " + game2, "1 disk (A)", 9)))
            << out;
    }
}
