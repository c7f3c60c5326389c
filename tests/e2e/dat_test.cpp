// d88info against DATs and software lists made here, with the hashes worked
// out by another implementation (Python's zlib and hashlib): which entries an
// image and each of its disks match, a bad dump of a known file, and XML that
// is refused with its reason, in bounded memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/e2e/tool_runner.h"
#include "tests/support/byte_assert.h"
#include "tests/support/demo_image.h"

using e2e::ToolRun;
using testimage::Bytes;

namespace {

// The CRC32 of `bytes` as DATs spell it: eight lower-case hexadecimal digits.
std::string crcText(const Bytes& bytes) {
    // Eight digits and the closing NUL fill the nine bytes. The zero padding matters: a CRC32 of
    // 0x1a2b has to come out as "00001a2b" to keep the eight-digit form. `crc32` returns an
    // unsigned long, hence the `l` in the format.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
    return crc;
}

// Writes set.dat (Logiqx) and list.xml (a software list) for the images.
const char* const kMakeDats = R"(
import hashlib, zlib
def hashes(data, crc=True, md5=True, sha1=True):
    out = ' size="%d"' % len(data)
    if crc: out += ' crc="%08x"' % zlib.crc32(data)
    if md5: out += ' md5="%s"' % hashlib.md5(data).hexdigest()
    if sha1: out += ' sha1="%s"' % hashlib.sha1(data).hexdigest()
    return out
demo = open('Demo.d88', 'rb').read()
other = bytearray(demo)
other[1000] ^= 1
lone = open('a.d88', 'rb').read()
disks = [demo[i * 348848:(i + 1) * 348848] for i in range(3)]
with open('set.dat', 'w') as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>Test set</name></header>\n')
    f.write('<game name="Demo"><description>Demo</description><rom name="Demo.d88"%s/></game>\n' % hashes(demo))
    f.write('<machine name="Lone A"><rom name="a.d88"%s status="baddump"/></machine>\n' % hashes(lone, md5=False, sha1=False))
    f.write('<game name="Alt"><rom name="alt.d88"%s/></game>\n' % hashes(bytes(other), crc=False, sha1=False))
    # Its CRC, another size: no match.
    f.write('<game name="Longer"><rom name="b.d88" size="%d" crc="%08x"/></game>\n' % (len(lone) + 1, zlib.crc32(lone)))
    f.write('<game name="Nodump"><rom name="x.d88" size="348848" status="nodump"/></game>\n</datafile>\n')
with open('list.xml', 'w') as f:
    f.write('<?xml version="1.0"?>\n<!DOCTYPE softwarelist SYSTEM "softwarelist.dtd">\n')
    f.write('<softwarelist name="pc8801_flop" description="test">\n<software name="demo"><description>Demo</description>')
    for i, disk in enumerate(disks):
        f.write('<part name="flop%d" interface="floppy_5_25"><dataarea name="flop" size="348848">' % (i + 1))
        f.write('<rom name="demo_%d.d88"%s offset="0"/></dataarea></part>' % (i, hashes(disk, md5=False)))
    f.write('</software>\n</softwarelist>\n')
)";

// Reduces a full d88info report to the lines this test is about, in their order, so that one
// string comparison covers which matches appear, under which image, and that there are no others.
std::string datLines(const std::string& report) {
    std::istringstream lines(report);
    std::string line, kept;
    while (std::getline(lines, line)) {
        // `rfind` with position 0 can only match at the start of the line, so each test is a
        // prefix test. The two leading spaces are kept because they carry meaning: an indented
        // "dat:" line speaks of one disk, an unindented one of the whole image.
        if (line.rfind("dat: ", 0) == 0 || line.rfind("  dat: ", 0) == 0 || line.rfind("image: ", 0) == 0) {
            kept += line + "\n";
        }
    }
    return kept;
}

}  // namespace

// Python works out the hashes and d88info must agree with them. The same images then go through
// the report, the summary and the JSON, so a change to how matches are found or worded has to be
// carried through all three forms.
TEST(Dat, ImagesAndTheirDisksMatchTheirEntries) {
    D88CUT_NEEDS_POSIX_SHELL();
    // The probe imports both modules the script needs, so a Python built without one of them skips
    // the test too instead of failing it later.
    if (std::system("python3 -c 'import hashlib, zlib' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
    const testimage::ScratchDir cwd;
    const Bytes demo = testimage::demoImage();
    // Demo.d88 and a.d88 have to exist under these names before the script runs, since it opens
    // both to hash them. Renamed.d88 holds the same bytes as Demo.d88, so only its name differs
    // from the entry's.
    cwd.write("Demo.d88", demo);
    cwd.write("Renamed.d88", demo);
    cwd.write("a.d88", testimage::buildImage({testimage::demoDisk('A')}));
    Bytes altered = demo;
    // The flipped bit lies in the third disk, so disks 0 and 1 still match their entries while
    // disk 2 and the whole image do not. The script's Alt entry hashes a copy altered at byte 1000
    // instead: it has the size of alt.d88 but another MD5.
    altered.back() ^= 1;  // the last byte of Disk C's last record
    cwd.write("alt.d88", altered);
    cwd.write("make_dats.py", testimage::bytesOf(kMakeDats));
    // An assertion rather than an expectation: without set.dat and list.xml every later check
    // would fail for the wrong reason.
    ASSERT_EQ(0, e2e::runScript("python3 make_dats.py", {}, cwd).process.status);

    // One DAT is given as `--dat FILE` and the other as `--dat=FILE`, so both spellings are
    // covered, as is repeating the option.
    const testimage::ProcessResult run = testimage::runProcess(
        D88INFO_BINARY, {"d88info", "--dat", "set.dat", "--dat=list.xml", "Renamed.d88", "a.d88", "alt.d88"},
        cwd.path());
    // The hash named in each line follows from what the entry offers: Lone A has only a CRC32, the
    // software list has a CRC32 and a SHA-1 and is matched by SHA-1, and Alt has only an MD5.
    // Longer shares the CRC of a.d88 but is one byte larger, and Nodump has no hash, so neither
    // may appear.
    ASSERT_EQ(0, run.status) << run.err;
    // Disk A alone is the first disk of the demo image: its entry is that
    // disk's too.
    EXPECT_EQ(
        "image: Renamed.d88\n"
        "  dat: \"a.d88\" of Lone A in Test set (by CRC32), an entry its DAT marks as a bad dump\n"
        "  dat: \"demo_0.d88\" of demo in pc8801_flop (by SHA-1)\n"
        "  dat: \"demo_1.d88\" of demo in pc8801_flop (by SHA-1)\n"
        "  dat: \"demo_2.d88\" of demo in pc8801_flop (by SHA-1)\n"
        "dat: \"Demo.d88\" of Demo in Test set (by SHA-1), stored here as \"Renamed.d88\"\n"
        "image: a.d88\n"
        "dat: \"a.d88\" of Lone A in Test set (by CRC32), an entry its DAT marks as a bad dump\n"
        "dat: \"demo_0.d88\" of demo in pc8801_flop (by SHA-1), stored here as \"a.d88\"\n"
        "image: alt.d88\n"
        "  dat: \"a.d88\" of Lone A in Test set (by CRC32), an entry its DAT marks as a bad dump\n"
        "  dat: \"demo_0.d88\" of demo in pc8801_flop (by SHA-1)\n"
        "  dat: \"demo_1.d88\" of demo in pc8801_flop (by SHA-1)\n"
        "  dat: no entry matches\n"
        "dat: \"alt.d88\" of Alt in Test set has this name and size but another MD5: a bad or altered dump of "
        "it\n",
        datLines(run.out));

    // The name an image is stored under is its file's, not its path's.
    std::filesystem::create_directory(cwd.path() / "in");
    // The same bytes and file name as the entry, one folder down. The text searched for ends in a
    // line break straight after "(by SHA-1)", so a "stored here as" clause caused by the folder
    // would make the search fail.
    cwd.write("in/Demo.d88", demo);
    const testimage::ProcessResult inFolder =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--dat", "set.dat", "in/Demo.d88"}, cwd.path());
    EXPECT_NE(std::string::npos, inFolder.out.find("dat: \"Demo.d88\" of Demo in Test set (by SHA-1)\n"))
        << inFolder.out;

    // A formatted disk that the script never hashed, for the case of an image with no match at
    // all.
    cwd.write("none.d88", testimage::buildImage({testimage::formattedDisk('N')}));
    const testimage::ProcessResult summary = testimage::runProcess(
        D88INFO_BINARY,
        {"d88info", "--summary", "--dat", "set.dat", "--dat", "list.xml", "Demo.d88", "alt.d88", "none.d88"},
        cwd.path());
    ASSERT_EQ(0, summary.status) << summary.err;
    // From "; matches" to the line break this is the complete list for Demo.d88: the whole image
    // first, then its disks, counted from 0. Disk 0 has two matches, given in the order of the
    // `--dat` options.
    EXPECT_NE(std::string::npos,
              summary.out.find("; matches Demo (Demo.d88), Lone A (a.d88, disk 0, a bad dump by its DAT), demo "
                               "(demo_0.d88, disk 0), demo (demo_1.d88, disk 1), demo (demo_2.d88, disk 2)\n"))
        << summary.out;
    // A disk's match names the disk; the image's name and size with another
    // hash is said as in the report.
    EXPECT_NE(std::string::npos,
              summary.out.find("; matches Lone A (a.d88, disk 0, a bad dump by its DAT), demo (demo_0.d88, disk 0), "
                               "demo (demo_1.d88, disk 1); a bad or altered dump of Alt (alt.d88)\n"))
        << summary.out;
    // The start and the end of this image's line are checked separately, which leaves out the
    // content value between them. Of the three images only this one can end in "no DAT entry", as
    // the other two have matching disks.
    EXPECT_NE(std::string::npos, summary.out.find("none.d88: 1 disk (-); no file of Disk A, B or C; content "))
        << summary.out;
    EXPECT_NE(std::string::npos, summary.out.find("; no DAT entry\n")) << summary.out;
    // Demo.d88 and alt.d88 count as matched, the latter through its disks alone. set.dat lists
    // five roms and list.xml three, yet the total is 7, because the nodump entry is not counted.
    // The text stops before the loading time, which differs from run to run.
    EXPECT_NE(std::string::npos, summary.out.find("; 2 matched a DAT entry (of 7 files in 2 DATs, loaded in "))
        << summary.out;
    // The JSON says each match in full, as the text does.
    const testimage::ProcessResult json = testimage::runProcess(
        D88INFO_BINARY, {"d88info", "--summary", "--json", "--dat", "set.dat", "--dat", "list.xml", "alt.d88"},
        cwd.path());
    ASSERT_EQ(0, json.status) << json.err;
    // The output is one JSON object per line: the image's up to the first line break, then the
    // totals. Each has to be parsed on its own, since the two together are not one JSON document.
    const nlohmann::json line = nlohmann::json::parse(json.out.substr(0, json.out.find('\n')));
    // Comparing parsed values leaves key order and spacing free, but the order of the array still
    // counts. Disk 2, the altered one, must be absent.
    EXPECT_EQ(nlohmann::json::parse(R"([{"entry":"Lone A","rom":"a.d88","disk":0,"bad_dump":true},)"
                                    R"({"entry":"demo","rom":"demo_0.d88","disk":0,"bad_dump":false},)"
                                    R"({"entry":"demo","rom":"demo_1.d88","disk":1,"bad_dump":false}])"),
              line["dat_match_details"]);
    const nlohmann::json totals = nlohmann::json::parse(json.out.substr(json.out.find('\n') + 1));
    // Only the type is checked, since the time itself varies.
    EXPECT_TRUE(totals["totals"]["dat_seconds"].is_number()) << totals;
}

// Each DAT must end the run with status 1, one line of reason and nothing on standard output,
// although demo.d88 itself is a good image.
TEST(Dat, HostileXmlIsRefusedWithItsReasonInBoundedMemory) {
    D88CUT_NEEDS_POSIX_SHELL();
    const testimage::ScratchDir cwd;
    cwd.write("demo.d88", testimage::demoImage());
    // The elements are never closed, and all stand on one line. The reader has to stop on the way
    // down, at the depth limit, so the missing end tags are not what it reports.
    std::string deep = "<datafile>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    struct Case {
        const char* dat;  // a file, or a command whose output is read through a pipe
        // Left empty where no file is to be written: for the command, and for missing.xml, whose
        // absence is the case.
        std::string xml;
        std::string reason;
    } cases[] = {
        {"laughs.xml",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<datafile>&c;</datafile>\n",
         "refused: it declares entities, which a DAT has no need of (line 2)"},
        {"external.xml", "<!DOCTYPE d [<!ENTITY e SYSTEM \"/etc/passwd\">]><datafile>&e;</datafile>",
         "refused: it declares entities, which a DAT has no need of (line 1)"},
        {"deep.xml", deep, "refused: it nests elements deeper than 64 (line 1)"},
        {"<(printf '<datafile><game name=\"'; head -c 1073741824 /dev/zero | tr '\\0' a)", "",
         "refused: it holds a name, attribute or text longer than 1 MiB"},
        {"other.xml", "<html><body/></html>",
         "refused: its root element is <html>, neither a Logiqx DAT's <datafile> nor a software list's "
         "<softwarelist> (line 1)"},
        {"broken.xml", "<datafile><game></datafile>", "not well-formed XML: mismatched tag (line 1)"},
        {"missing.xml", "", "No such file or directory"},
    };
    std::string limit;
    // Sanitizers such as AddressSanitizer reserve a vast address range at start, so under a limit
    // on virtual memory the program could not even begin. Such builds check only the messages.
    if (!D88CUT_SANITIZED) {
        // `ulimit -v` counts in KiB, so the program gets what it needs to start plus 65536 KiB,
        // which is 64 MiB. The piped DAT sends 1 GiB, sixteen times that, so it cannot pass by
        // being read whole. A base of 0 would leave 64 MiB for everything, hence the assertion.
        const long base = e2e::startingMemoryKib(D88INFO_BINARY);
        ASSERT_NE(0, base);
        limit = "ulimit -v " + std::to_string(base + 65536) + "; ";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dat);
        const std::string name = c.dat;
        // A name beginning with `<` is a process substitution for the shell, not a file to create.
        if (name[0] != '<' && !c.xml.empty()) cwd.write(name, testimage::bytesOf(c.xml));
        // The name goes into the script unquoted, so that the shell expands `<(...)`; in quotes it
        // would reach d88info as plain text. The limit is set in the same shell, and the program
        // started from it inherits it.
        const ToolRun run = e2e::runScript(limit + "\"$2\" --dat " + name + " demo.d88", {D88INFO_BINARY}, cwd);
        EXPECT_EQ(1, run.process.status);
        EXPECT_EQ("", run.process.out);
        // Bash replaces the process substitution with the path of an open descriptor, here
        // /dev/fd/63, and the message names the DAT by the path the program received.
        const std::string shown = name[0] == '<' ? "/dev/fd/63" : name;
        EXPECT_EQ("d88info: " + shown + ": " + c.reason + "\n", run.process.err);
    }
}

// A folder of lists, as MAME's hash folder: each .xml and .dat in it, in the
// order of their names, its subfolders and other files left.
TEST(Dat, AFolderGivesEachListInIt) {
    const testimage::ScratchDir cwd;
    const Bytes image = testimage::buildImage({testimage::demoDisk('A')});
    cwd.write("a.d88", image);
    // The hash is worked out here with zlib, so this test and those below need neither Python nor
    // a shell.
    const std::string crc = crcText(image);
    const std::string size = std::to_string(image.size());
    std::filesystem::create_directories(cwd.path() / "hash" / "inner");
    // Written before a.dat, though it must be listed after it: the expected order comes from the
    // names, not from creation. The upper-case extension has to be accepted as well.
    cwd.write("hash/b.XML",
              testimage::bytesOf("<softwarelist name='pc88'><software name='s'><part><dataarea>"
                                 "<rom name='a.d88' size='" +
                                 size + "' crc='" + crc + "'/></dataarea></part></software></softwarelist>"));
    // The second list is in the ClrMamePro text form, so one folder mixes both formats. Both
    // entries describe the same image and differ in game name, g here and s above, which shows
    // which list each match came from.
    cwd.write("hash/a.dat", testimage::bytesOf("clrmamepro ( name Text ) game ( name g rom ( name a.d88 size " + size +
                                               " crc " + crc + " ) )"));
    // Neither this file nor the one in the subfolder is a readable DAT. If either were taken for
    // one, the run would not end with status 0, an empty complaint and a count of 2 DATs.
    cwd.write("hash/readme.txt", testimage::bytesOf("not a list"));
    cwd.write("hash/inner/c.xml", testimage::bytesOf("not even XML"));
    const testimage::ProcessResult run =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--dat", "hash", "a.d88"}, cwd.path());
    EXPECT_EQ(0, run.status) << run.err;
    // g comes from a.dat and s from b.XML, so this order shows that the lists were read by name.
    EXPECT_NE(std::string::npos, run.out.find("; matches g (a.d88), s (a.d88)\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find(" 1 matched a DAT entry (of 2 files in 2 DATs, loaded in ")) << run.out;

    // An empty folder is an error and not a DAT without entries: the run stops before it reports
    // on the image.
    std::filesystem::create_directories(cwd.path() / "none");
    const testimage::ProcessResult none =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--dat", "none", "a.d88"}, cwd.path());
    EXPECT_EQ(1, none.status);
    EXPECT_EQ("d88info: none: a folder with no DAT in it (no file named .xml or .dat)\n", none.err);
    EXPECT_EQ("", none.out);
}

// MAME's own -listxml and -listsoftware output begins with a DTD of its own:
// read for what the file spells out, the defaults it declares never taken
// (a rom whose size only the DTD gives has none), and bad dumps marked.
TEST(Dat, MamesListsWithTheirDtdAreReadWithoutItsDefaults) {
    const testimage::ScratchDir cwd;
    const Bytes image = testimage::buildImage({testimage::demoDisk('A')});
    cwd.write("a.d88", image);
    const std::string crc = crcText(image);
    const std::string size = std::to_string(image.size());
    // The declared default is the image's true size. If it were taken, the rom without a size
    // would match, so the second half of the test can tell the two behaviours apart. The DTD
    // declares no entities, which would have the file refused.
    const std::string dtd =
        "<!DOCTYPE softwarelists [\n<!ELEMENT softwarelists (softwarelist*)>\n<!ELEMENT softwarelist (software+)>\n"
        "<!ATTLIST softwarelist name CDATA #REQUIRED>\n<!ELEMENT rom EMPTY>\n<!ATTLIST rom name CDATA #IMPLIED>\n"
        "<!ATTLIST rom size CDATA \"" +
        size + "\">\n<!ATTLIST rom status (baddump|nodump|good) \"good\">\n]>\n";
    // Both files get the same declaration and the same surrounding elements, so their results can
    // differ only through the rom element.
    const auto list = [&](const std::string& rom) {
        return testimage::bytesOf(
            "<?xml version=\"1.0\"?>\n" + dtd +
            "<softwarelists><softwarelist name=\"pc8801_flop\"><software name=\"s\"><part><dataarea>" + rom +
            "</dataarea></part></software></softwarelist></softwarelists>\n");
    };
    cwd.write("bad.xml", list("<rom name=\"a.d88\" size=\"" + size + "\" crc=\"" + crc + "\" status=\"baddump\"/>"));
    // The CRC is right, but no size is spelled out.
    cwd.write("defaulted.xml", list(std::string("<rom name=\"a.d88\" crc=\"") + crc + "\"/>"));
    const testimage::ProcessResult bad =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--dat", "bad.xml", "a.d88"}, cwd.path());
    EXPECT_EQ(0, bad.status) << bad.err;
    EXPECT_NE(std::string::npos, bad.out.find("; matches s (a.d88, a bad dump by its DAT)\n")) << bad.out;
    const testimage::ProcessResult defaulted =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--dat", "defaulted.xml", "a.d88"}, cwd.path());
    EXPECT_EQ(0, defaulted.status) << defaulted.err;
    // A correct CRC without a size is not enough for a match, and the DAT is still accepted with
    // status 0.
    EXPECT_NE(std::string::npos, defaulted.out.find("; no DAT entry\n")) << defaulted.out;
}

// A DAT in each encoding its tools write: UTF-16 of either order with its
// mark, and Shift_JIS as the XML declaration names it. Each entry's name is
// read as the characters it spells.
TEST(Dat, DatsInUtf16AndShiftJisAreRead) {
    const testimage::ScratchDir cwd;
    const Bytes image = testimage::buildImage({testimage::demoDisk('A')});
    cwd.write("a.d88", image);
    const std::string crc = crcText(image);
    // The `@` holds the place of the game's name, which each file fills in its own encoding. It
    // must occur only once, since the text is split at the first one found.
    const std::string body = "<datafile><game name=\"@\"><rom name=\"a.d88\" size=\"" + std::to_string(image.size()) +
                             "\" crc=\"" + crc + "\"/></game></datafile>\n";
    // Begins with the byte order mark, FF FE for little-endian or FE FF for big-endian, then
    // widens each character to two bytes: 'A' becomes 41 00 or 00 41. That is right for ASCII
    // only, so the kana are appended separately.
    const auto utf16 = [](const std::string& ascii, bool little) {
        Bytes out = little ? Bytes{0xFF, 0xFE} : Bytes{0xFE, 0xFF};
        for (const char c : ascii) {
            const Bytes unit = little ? Bytes{static_cast<std::uint8_t>(c), 0} : Bytes{0, static_cast<std::uint8_t>(c)};
            out.insert(out.end(), unit.begin(), unit.end());
        }
        return out;
    };
    // The declaration names no encoding, so in the two UTF-16 files only the mark tells how to
    // read them.
    const std::string game = "<?xml version=\"1.0\"?>\n" + body;
    const auto at = game.find('@');
    const std::string before = game.substr(0, at), after = game.substr(at + 1);
    // "ゲーム" in UTF-16: 30B2 30FC 30E0.
    Bytes little = utf16(before, true), big = utf16(before, false);
    // The cast keeps the low byte and the shift brings down the high one: 0x30B2 is stored as B2
    // 30 in the little-endian file and as 30 B2 in the big-endian one.
    for (const unsigned unit : {0x30B2u, 0x30FCu, 0x30E0u}) {
        little.push_back(static_cast<std::uint8_t>(unit));
        little.push_back(static_cast<std::uint8_t>(unit >> 8));
        big.push_back(static_cast<std::uint8_t>(unit >> 8));
        big.push_back(static_cast<std::uint8_t>(unit));
    }
    const Bytes littleTail = utf16(after, true), bigTail = utf16(after, false);
    // `utf16` puts a mark before whatever it converts, so the tail's first two bytes are skipped.
    // Left in, they would stand just before the closing quote and become a character of the game's
    // name.
    little.insert(little.end(), littleTail.begin() + 2, littleTail.end());
    big.insert(big.end(), bigTail.begin() + 2, bigTail.end());
    cwd.write("le.xml", little);
    cwd.write("be.xml", big);
    // "ゲーム ｹﾞｰﾑ" in Shift_JIS, half-width kana among them.
    cwd.write("sjis.xml",
              testimage::bytesOf("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n" + body.substr(0, body.find('@')) +
                                 "\x83\x51\x81\x5b\x83\x80 \xb9\xde\xb0\xd1" + body.substr(body.find('@') + 1)));
    // The expected names are UTF-8. The half-width kana must stay half-width: the single Shift_JIS
    // byte B9 becomes EF BD B9, not the full-width letter.
    for (const auto& [dat, name] :
         std::vector<std::pair<std::string, std::string>>{{"le.xml", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
                                                          {"be.xml", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
                                                          {"sjis.xml",
                                                           "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0 "
                                                           "\xef\xbd\xb9\xef\xbe\x9e\xef\xbd\xb0\xef\xbe\x91"}}) {
        SCOPED_TRACE(dat);
        const testimage::ProcessResult run =
            testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--dat", dat, "a.d88"}, cwd.path());
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_NE(std::string::npos, run.out.find("; matches " + name + " (a.d88)\n")) << run.out;
    }
}

// A rom whose digest is none (a SHA-1 of 39 digits) cannot be matched by: it
// is left out, and said, never silently; the rest of its DAT stands.
TEST(Dat, ARomWhoseDigestIsNoneIsLeftOutAndSaid) {
    const testimage::ScratchDir cwd;
    const Bytes image = testimage::buildImage({testimage::demoDisk('A')});
    cwd.write("a.d88", image);
    const std::string crc = crcText(image);
    // Three roms: a.d88 is sound, b.d88 has a SHA-1 one digit short of 40, and c.d88 has an MD5
    // that is both too short and not hexadecimal. The warning counts the last two but names only
    // the first of them.
    cwd.write("odd.dat", testimage::bytesOf("game ( name G rom ( name a.d88 size " + std::to_string(image.size()) +
                                            " crc " + crc + " ) rom ( name b.d88 size 1 sha1 " + std::string(39, '0') +
                                            " ) rom ( name c.d88 size 1 md5 0g ) )"));
    const testimage::ProcessResult run =
        testimage::runProcess(D88INFO_BINARY, {"d88info", "--summary", "--dat", "odd.dat", "a.d88"}, cwd.path());
    // Leaving roms out is a warning on standard error, not a failure, and the image is still
    // looked up.
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(
        "d88info: odd.dat: 2 roms left out, whose digest is none (of the wrong length, or not hexadecimal): the "
        "first, b.d88 (its SHA-1)\n",
        run.err);
    EXPECT_NE(std::string::npos, run.out.find("; matches G (a.d88)\n")) << run.out;
}

// A ClrMamePro DAT of Shift_JIS names, as Japanese DAT tools write one: its
// names are shown as their characters, in the report, the summary and the
// JSON alike.
TEST(Dat, ShiftJisNamesOfATextDatAreShownAsTheirCharacters) {
    // A text DAT has no declaration to name its encoding, as the XML one above does, so the bytes
    // themselves must show it.
    const testimage::ScratchDir cwd;
    const Bytes image = testimage::buildImage({testimage::demoDisk('A')});
    cwd.write("a.d88", image);
    const std::string crc = crcText(image);
    // "星の迷宮" and "ゲーム.d88".
    cwd.write("sjis.dat", testimage::bytesOf("game ( name \"\x90\xaf\x82\xcc\x96\xc0\x8b\x7b\" rom ( name "
                                             "\x83\x51\x81\x5b\x83\x80.d88 size " +
                                             std::to_string(image.size()) + " crc " + crc + " ) )"));
    // The expected text in UTF-8. In Shift_JIS the second byte of a character may equal an ASCII
    // sign, as 5B ('[') and 7B ('{') do in these names, so the pairs have to be read together for
    // the names to come out whole.
    const std::string game = "\xe6\x98\x9f\xe3\x81\xae\xe8\xbf\xb7\xe5\xae\xae";
    const std::string rom = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88";
    // Takes the arguments by value because it builds the command line in place: the program's name
    // in front, the options under test, then the DAT and the image.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "d88info");
        args.insert(args.end(), {"--dat", "sjis.dat", "a.d88"});
        return testimage::runProcess(D88INFO_BINARY, args, cwd.path());
    };
    const testimage::ProcessResult report = run({});
    // The search ends at the hash, because the image is stored as a.d88 and not under the rom's
    // name, so a "stored here as" clause may follow.
    EXPECT_NE(std::string::npos, report.out.find("dat: \"" + rom + "\" of " + game + " in sjis.dat (by CRC32)"))
        << report.out;
    const testimage::ProcessResult summary = run({"--summary"});
    EXPECT_NE(std::string::npos, summary.out.find("; matches " + game + " (" + rom + ")\n")) << summary.out;
    const testimage::ProcessResult json = run({"--summary", "--json"});
    EXPECT_NE(std::string::npos, json.out.find("\"dat_matches\":[\"" + game + " (" + rom + ")\"]")) << json.out;
}
