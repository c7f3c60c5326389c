// d88info's report, in process: the lines that name what a disk is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/demo_image.h"
#include "tests/support/info_collect.h"
#include "tests/support/scratch_dir.h"
#include "tool/d88info/picture/map_files.h"
#include "tool/d88info/run/info_run.h"
#include "tool/d88info/text/text_forms.h"

namespace {

// Only the name and the media type differ from the formatted disk, so a test that uses this can
// tie a changed report line to one of the two.
testimage::Disk smallDisk(const std::string& name, std::uint8_t media) {
    testimage::Disk disk = testimage::formattedDisk('S', 1);
    disk.name = name;
    disk.mediaType = media;
    return disk;
}

}  // namespace

TEST(InfoReport, NamesEachMediaTypeAndEscapesWhatIsNotPrintable) {
    // Escaping goes byte by byte, whatever the encoding. The second byte of the two-byte character
    // 96 7B is printable ASCII, so the escaped form ends in "\x96{" while the decoded text still
    // shows the whole character. The backslash is escaped although it is printable, so a name that
    // contains "\x" cannot pass for an escape. Media type 0x11 has no name, yet its raw value
    // stays in the line.
    struct Case {
        std::uint8_t media;
        std::string name;
        const char* mediaLine;
        const char* nameLine;
    } cases[] = {
        {0x00, "PLAIN", "  media type: 0x00 (2D)\n", "  name: \"PLAIN\"\n"},
        {0x10, "BACK\\SLASH", "  media type: 0x10 (2DD)\n", "  name: \"BACK\\x5CSLASH\"\n"},
        {0x20, "DEL\x7F", "  media type: 0x20 (2HD)\n", "  name: \"DEL\\x7F\"\n"},
        {0x30, "~ and space", "  media type: 0x30 (1D)\n", "  name: \"~ and space\"\n"},
        {0x40, "\x1F\x80", "  media type: 0x40 (1DD)\n", "  name: \"\\x1F\\x80\"\n"},
        {0x11, "ODD", "  media type: 0x11 (unknown)\n", "  name: \"ODD\"\n"},
        // "日本" in Shift_JIS: escaped, and decoded beside it.
        {0x00, "\x93\xfa\x96\x7b", "  media type: 0x00 (2D)\n",
         "  name: \"\\x93\\xFA\\x96{\" (Shift_JIS: \xe6\x97\xa5\xe6\x9c\xac)\n"},
        // Valid Shift_JIS, then a control byte: no text to show.
        {0x00, "\x93\xfa\x07", "  media type: 0x00 (2D)\n", "  name: \"\\x93\\xFA\\x07\"\n"},
        // All 17 bytes of a field with no zero byte.
        {0x00, "SEVENTEEN BYTES!!", "  media type: 0x00 (2D)\n", "  name: \"SEVENTEEN BYTES!!\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameLine);
        const std::string text = reportOf(testimage::buildImage({smallDisk(c.name, c.media)}));
        EXPECT_NE(std::string::npos, text.find(c.mediaLine)) << text;
        EXPECT_NE(std::string::npos, text.find(c.nameLine)) << text;
    }
}

// Covers two things at once: a track with more than the usual 16 records, and a disk letter that
// overrules what the boot sum says. The boot sector is on track 0, so the records added to track 1
// leave the sum as it was.
TEST(InfoReport, LetterNoteAndATrackOfManyRecords) {
    testimage::Disk disk = testimage::demoDisk('A');
    testimage::Track& track = *disk.track(1);
    // Each new record is a copy of the last one with its own R, so it keeps the same C, H and N
    // and the listing shows [0 1 17 1] to [0 1 20 1].
    for (int r = 17; r <= 20; ++r) {
        testimage::Record rec = track.records.back();
        rec.r = static_cast<std::uint8_t>(r);
        rec.sectorCount = 20;
        track.records.push_back(rec);
    }
    // The first 16 records take the new count too, so that every header of the track agrees on 20
    // sectors.
    for (testimage::Record& rec : track.records) rec.sectorCount = 20;
    InfoOptions options;
    options.listTracks = true;
    // An index into the known disks, not a letter: 0 is Disk A, 1 is Disk B.
    options.forcedDisk = 1;
    const std::string text = reportOf(testimage::buildImage({disk}), options);
    // 80 tracks of 16 records make 1280, and the four added ones make 1284.
    EXPECT_NE(std::string::npos, text.find("  tracks: 80 present, 1284 records\n")) << text;
    EXPECT_NE(std::string::npos, text.find(" [0 1 16 1] [0 1 17 1] [0 1 18 1] [0 1 19 1] [0 1 20 1]\n")) << text;
    EXPECT_NE(std::string::npos, text.find("  boot sum: 41011 (0xA033), Disk A; handled as Disk B by the letter\n"))
        << text;
    // The file list follows the forced letter, although the boot sum line still names Disk A.
    EXPECT_NE(std::string::npos, text.find("  files of Disk B:\n")) << text;
}

// Each file spans five sectors of 256 bytes from its first R: MUS100 covers R 5 to 9, MUS101 R 10
// to 14, and MUS102 starts at R 15 and runs on into the next track. The flagged records 7, 12, 13
// and 16 thus fall inside known files. All three stay "whole, 1280 bytes", because a flag is
// reported beside the state and does not change it.
TEST(InfoReport, FileStatesNameTheSectorsTheDumpFlagged) {
    testimage::Disk disk = testimage::demoDisk('A');
    disk.record(20, 7)->status = 0xB0;
    // The deleted-data byte and the status are separate header fields with separate wording: this
    // byte gives "marked as deleted data", while status 0x10 on R 16 gives "recorded as deleted
    // data".
    disk.record(20, 12)->deleted = 0x01;
    disk.record(20, 13)->status = 0x77;
    disk.record(20, 16)->status = 0x10;
    const std::string text = reportOf(testimage::buildImage({disk}));
    EXPECT_NE(std::string::npos,
              text.find("    MUS100  track 20 (C 10, H 0, R 5): whole, 1280 bytes; 1 sector recorded "
                        "with a data CRC error: track 20 (C 10, H 0, R 7), status 0xB0\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("    MUS101  track 20 (C 10, H 0, R 10): whole, 1280 bytes; 1 sector marked as deleted data: "
                        "track 20 (C 10, H 0, R 12), deleted-data byte 0x01; 1 sector recorded with a status that is "
                        "not 0: track 20 (C 10, H 0, R 13), status 0x77\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("    MUS102  track 20 (C 10, H 0, R 15): whole, 1280 bytes; 1 sector recorded as deleted data: "
                        "track 20 (C 10, H 0, R 16), status 0x10\n"))
        << text;
}

TEST(InfoReport, ManyOfAKindComeInOneLineUnlessEveryTrackIsAskedFor) {
    testimage::Disk disk = smallDisk("MANY", 0);
    // The headers still say N 1, which is 256 bytes, so each of the five records is a mismatch of
    // its own. The summary spells out three and counts the other two as "and 2 more".
    for (int r = 1; r <= 5; ++r) disk.record(0, r)->data.resize(100);
    const std::string summary = reportOf(testimage::buildImage({disk}));
    EXPECT_NE(
        std::string::npos,
        summary.find("  anomaly: size-code-mismatch (note): 5 times; track 0 (C 0, H 0, R 1, N 1): data size 100, "
                     "not 256; track 0 (C 0, H 0, R 2, N 1): data size 100, not 256; track 0 (C 0, H 0, R 3, N "
                     "1): data size 100, not 256; and 2 more\n"))
        << summary;
    InfoOptions every;
    every.listTracks = true;
    const std::string full = reportOf(testimage::buildImage({disk}), every);
    for (int r = 1; r <= 5; ++r) {
        // Each under its track's line.
        const std::string line = "    anomaly: size-code-mismatch (note): track 0 (C 0, H 0, R " + std::to_string(r) +
                                 ", N 1): data size 100, not 256\n";
        EXPECT_NE(std::string::npos, full.find(line)) << full;
        // Checks the order of the two lines. It relies on the check before it: a line that is not
        // found gives npos, the largest value, which would pass here.
        EXPECT_LT(full.find("    track 0:"), full.find(line));
    }
}

TEST(InfoReport, DiskOfAFileThatShrankIsTheOneItsHeaderSaid) {
    // The file shrinks after the directory read both headers, to the middle of
    // the second: that disk is reported from its header as read, cut short.
    const auto shrink = [](const std::filesystem::path& path) {
        // Each disk takes 9392 bytes, so the file goes from 18784 to 18784 / 2 + 100 = 9492 bytes.
        // That leaves 100 bytes of the second disk, less than its 688-byte header, and 18784 -
        // 9492 = 9292 bytes missing, the figure the anomaly line gives.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2 + 100);
    };
    const std::vector<testimage::Disk> disks = {smallDisk("FIRST", 0), smallDisk("SECOND", 0)};
    const std::string text = reportOf(testimage::buildImage(disks), {}, shrink);
    EXPECT_NE(std::string::npos, text.find("disks: 2\n")) << text;
    // Searching from the second disk's heading onwards keeps a line of the first disk from
    // satisfying the checks below. Without that heading, substr throws and the test fails.
    const std::string second = text.substr(text.find("disk 1 at"));
    EXPECT_NE(std::string::npos, second.find("  name: \"SECOND\"\n")) << second;
    EXPECT_NE(std::string::npos,
              second.find("  anomaly: truncated (damage): the file ends 9292 bytes before this disk's end (offset 9392 "
                          "+ size field 9392)\n"))
        << second;
    EXPECT_NE(std::string::npos, second.find("  tracks: 0 present, 0 records\n")) << second;
}

// Only the first character of the letter counts, in either case: "Bee" is taken as B. An unknown
// letter and an empty one both end with status 2.
TEST(InfoRun, TakesTheLetterAsD88cutDoes) {
    const testimage::ScratchDir dir;
    std::string image = dir.write("image.d88", testimage::demoImage()).u8string();
    // These are strings rather than literals because argv needs writable char pointers; the cases
    // are walked by non-const reference for the same reason.
    std::string program = "d88info", option = "--letter";
    struct Case {
        std::string letter;
        int status;
    } cases[] = {{"b", 0}, {"Bee", 0}, {"c", 0}, {"x", 2}, {"", 2}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.letter);
        char* argv[] = {program.data(), option.data(), c.letter.data(), image.data(), nullptr};
        std::fflush(stdout);
        // A new reader for each case, so that nothing one run leaves in it reaches the next.
        D88Image reader;
        EXPECT_EQ(c.status, runD88Info(4, argv, reader));
    }
}

// Being well-formed UTF-8 is not enough to be printable. C2 9B and E2 80 AE are both valid
// sequences, but the first is a control character and the second reorders the text shown after it,
// so both are refused along with broken, overlong and surrogate forms.
TEST(InfoReport, OnlyWholeUtf8CharactersArePrintable) {
    const struct {
        const char* what;
        std::string bytes;
        bool printable;
    } cases[] = {
        {"Japanese", "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF", true},
        {"a four-byte character", "\xF0\x9F\x92\xBE", true},
        {"a lead byte before ESC [", "\xE2\x1B[2J", false},
        {"a lead byte before a newline", "\xC3\n", false},
        {"a lead byte at the end", "ok\xE3\x83", false},
        {"a continuation byte alone", "\x80", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a right-to-left override", "\xE2\x80\xAE", false},
        {"DEL", "abc\x7F", false},
        {"the last control below the space", "a\x1F", false},
        {"the space", "a b", true},
        {"a C1 control", "\xC2\x9B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.printable, printableText(c.bytes));
        // What is shown of it, and a picture's name, hold no control byte.
        for (const std::string& shown : {shownText(c.bytes), mapStem({sourcePart(c.bytes + ".d88", false)})}) {
            EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](char ch) {
                // Where char is signed, bytes from 0x80 up are negative and would count as below
                // 0x20; the cast keeps the bytes of a Japanese name from failing the check.
                const auto b = static_cast<unsigned char>(ch);
                return b < 0x20 || b == 0x7F;
            })) << shown;
        }
    }
}

// A name in Shift_JIS is read as the characters it spells, half-width kana
// (single bytes) as much as two-byte characters; bytes that are neither are
// kept as bytes alone.
TEST(InfoReport, ShiftJisNamesAreDecoded) {
    // The first name is half-width kana, one byte each: B9 becomes U+FF79. In the second, trail
    // bytes such as 51 and 5B are also ASCII codes and must be read together with their lead byte.
    // In the third, 83 is a lead byte, but the "." after it cannot be a trail byte, so the name is
    // no text.
    const struct {
        std::string bytes;
        std::string text;  // "" where it is no text
    } cases[] = {
        {"\xb9\xde\xb0\xd1.d88", "\xef\xbd\xb9\xef\xbe\x9e\xef\xbd\xb0\xef\xbe\x91.d88"},
        {"\x83\x51\x81\x5b\x83\x80.d88", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88"},
        {"\x83.d88", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const SourcePart part = sourcePart(c.bytes, true);
        // The original bytes are kept whether or not they could be decoded.
        EXPECT_EQ(c.bytes, part.bytes);
        EXPECT_EQ(c.text, part.text);
        EXPECT_EQ(!c.text.empty(), part.isText);
    }
}

TEST(InfoReport, PictureStemsAreSafeOnEverySystem) {
    // Builds a chain from the outermost source inwards: an archive first, then the member inside
    // it.
    const auto chain = [](std::initializer_list<const char*> parts) {
        SourceChain c;
        for (const char* p : parts) c.push_back(sourcePart(p, false));
        return c;
    };
    // Separators and shell characters each become "_", and parts are joined by "__". Dots and
    // underscores at the very start go: "../a.d88" turns into ".._a.d88" and then "a.d88". A later
    // part keeps its leading dot, as it does not start the file name. A space is kept inside a
    // name but replaced at the end, where Windows would drop it.
    const struct {
        SourceChain chain;
        std::string stem;
    } cases[] = {
        {chain({"GAME.d88"}), "GAME.d88"},
        {chain({"games/set1.zip", "GAME.d88"}), "games_set1.zip__GAME.d88"},
        {chain({"../a.d88"}), "a.d88"},
        {chain({"/abs/x.d88"}), "abs_x.d88"},
        {chain({".hidden.d88"}), "hidden.d88"},
        {chain({"z.zip", ".in.d88"}), "z.zip__.in.d88"},
        {chain({"a b(1)[2]+-.d88"}), "a b(1)[2]+-.d88"},
        {chain({"x;rm -rf *|&.d88"}), "x_rm -rf ___.d88"},
        {chain({"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88"}), "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.d88"},
        {chain({"name. "}), "name._"},
        {chain({"C:\\games\\a.d88"}), "C__games_a.d88"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.stem, mapStem(c.chain)) << c.chain[0].bytes;
    // The disk number goes into the name as given, with nothing added.
    EXPECT_EQ("a.disk12.svg", mapFileName("a", 12));
}
