// d88info --diff: two readings of a disk compared record by record, and
// which reading holds each sector of each file without an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/e2e/tool_runner.h"
#include "tests/support/archive_builder.h"
#include "tests/support/byte_assert.h"
#include "tests/support/chain_image.h"
#include "tests/support/demo_image.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

// A record on the last track, of 256 bytes of `fill`.
void onLastTrack(Disk& d, std::uint8_t fill) {
    testimage::Track t;
    t.index = 163;
    testimage::Record rec;
    rec.c = 81;
    rec.h = 1;
    rec.sectorCount = 1;
    rec.data.assign(256, fill);
    t.records.push_back(rec);
    d.tracks.push_back(t);
}

// A second record of the ID of track 30's first, its data all `fill`.
void twiceOnTrack30(Disk& d, std::uint8_t fill) {
    testimage::Record copy = d.track(30)->records[0];
    copy.data.assign(copy.data.size(), fill);
    std::vector<testimage::Record>& records = d.track(30)->records;
    records.push_back(copy);
    for (testimage::Record& rec : records) rec.sectorCount = static_cast<std::uint16_t>(records.size());
}

// Runs d88info --diff in the scratch directory, so that the reports show bare file names and can
// be compared whole. The arguments are taken by value because the program's name and the option
// are put in front of them.
testimage::ProcessResult diff(const testimage::ScratchDir& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), {"d88info", "--diff"});
    return testimage::runProcess(D88INFO_BINARY, args, cwd.path());
}

}  // namespace

// Comparison goes by content: the disk's name, its write protection, the order its tracks are
// stored in and bytes after the last disk make no difference. The exit status carries the verdict,
// 0 for the same content and 3 for a difference.
TEST(Diff, TheSameSectorsLaidOutAnotherWayAreTheSame) {
    const testimage::ScratchDir cwd;
    Disk other = testimage::demoDisk('A');
    other.name = "ANOTHER NAME";
    other.writeProtect = 0x10;
    // Tracks stored last to first: each keeps its number but lies elsewhere in the file, so a
    // comparison by file offset would fail here.
    std::reverse(other.tracks.begin(), other.tracks.end());
    Bytes padded = testimage::buildImage({other});
    padded.resize(padded.size() + 600, 0x1A);  // too short for a disk header
    cwd.write("a.d88", testimage::buildImage({testimage::demoDisk('A')}));
    cwd.write("b.d88", padded);
    cwd.write("demo.d88", testimage::demoImage());
    const testimage::ProcessResult same = diff(cwd, {"a.d88", "b.d88"});
    EXPECT_EQ(0, same.status) << same.err;
    EXPECT_EQ(
        "diff: A a.d88, B b.d88\n"
        "disk 0 of A and disk 0 of B: the same content\n"
        "the dumps hold the same content\n",
        same.out);
    // The media type is of the content too.
    Disk hd = testimage::demoDisk('A');
    // One header byte changed and every record left alone: this must give exactly one difference.
    hd.mediaType = 0x20;
    cwd.write("hd.d88", testimage::buildImage({hd}));
    const testimage::ProcessResult media = diff(cwd, {"a.d88", "hd.d88"});
    EXPECT_EQ(3, media.status);
    EXPECT_EQ(
        "diff: A a.d88, B hd.d88\n"
        "disk 0 of A and disk 0 of B: 1 difference\n"
        "  media type 0x00 in A, 0x20 in B\n"
        "the dumps differ\n",
        media.out);
    // A disk of a multi-disk file against a file of that disk alone.
    EXPECT_EQ(0, diff(cwd, {"demo.d88:0", "a.d88"}).status);
    // The number after the colon picks a disk, counted from 0, and the report names both indexes.
    // Disk 1 of the demo image is another disk than Disk A, so the two differ.
    const testimage::ProcessResult other2 = diff(cwd, {"demo.d88:1", "a.d88:0"});
    EXPECT_EQ(3, other2.status);
    EXPECT_NE(std::string::npos, other2.out.find("disk 1 of A and disk 0 of B: ")) << other2.out;
}

TEST(Diff, EachKindOfDifferenceAndTheReadingThatHoldsEachSector) {
    Disk a = testimage::demoDisk('A');
    Disk b = testimage::demoDisk('A');
    a.record(20, 7)->status = 0xB0;  // a data CRC error in A, with bytes misread
    a.record(20, 7)->data[10] ^= 1;
    a.record(20, 7)->data[11] ^= 1;
    a.record(20, 7)->data[200] ^= 1;
    b.record(22, 4)->status = 0xE0;  // no address mark in B
    std::vector<testimage::Record>& t24 = b.track(24)->records;
    t24.erase(t24.begin());  // R 1 of track 24 only in A
    for (testimage::Record& rec : t24) rec.sectorCount = 15;
    std::swap(b.track(30)->records[0], b.track(30)->records[1]);
    const testimage::ScratchDir cwd;
    cwd.write("a.d88", testimage::buildImage({a}));
    cwd.write("b.d88", testimage::buildImage({b}));
    const testimage::ProcessResult run = diff(cwd, {"a.d88", "b.d88"});
    EXPECT_EQ(3, run.status) << run.err;
    EXPECT_EQ(
        "diff: A a.d88, B b.d88\n"
        "disk 0 of A and disk 0 of B: 5 differences\n"
        "  track 20 (C 10, H 0, R 7, N 1): status 0xB0 and deleted-data byte 0x00 in A, 0x00 and 0x00 in B\n"
        "  track 20 (C 10, H 0, R 7, N 1): data differs in 3 bytes, the first at 10\n"
        "  track 22 (C 11, H 0, R 4, N 1): status 0x00 and deleted-data byte 0x00 in A, 0xE0 and 0x00 in B\n"
        "  track 24 (C 12, H 0, R 1, N 1): only in A\n"
        "  track 30: the records stand in another order\n"
        "  MUS100  1 of its 5 sectors differ; sound in A 4, in B 5, in either 5; track 20 (C 10, H 0, R 7): "
        "error in A, sound in B, data or status differ\n"
        "  MUS103  1 of its 5 sectors differ; sound in A 5, in B 4, in either 5; track 22 (C 11, H 0, R 4): "
        "sound in A, error in B, data or status differ\n"
        "the dumps differ\n",
        run.out);
    EXPECT_EQ("", run.err);

    const testimage::ProcessResult json = diff(cwd, {"--json", "a.d88", "b.d88"});
    ASSERT_EQ(3, json.status);
    const nlohmann::json line = nlohmann::json::parse(json.out);
    EXPECT_EQ(9, line["format_version"]);
    EXPECT_TRUE(line["differ"]);
    const auto& d = line["disks"][0]["differences"];
    ASSERT_EQ(5u, d.size());
    EXPECT_EQ("data", d[1]["kind"]);
    EXPECT_EQ(3, d[1]["bytes"]);
    EXPECT_EQ((nlohmann::json{10, 0, 7, 1}), d[1]["id"]);
    const auto& sectors = line["disks"][0]["files"][0]["sectors"];
    ASSERT_EQ(5u, sectors.size());
    EXPECT_EQ("error", sectors[2]["a"]);
    EXPECT_EQ("sound", sectors[2]["b"]);
}

TEST(Diff, WhatCannotBeComparedIsSaid) {
    const testimage::ScratchDir cwd;
    cwd.write("a.d88", testimage::buildImage({testimage::demoDisk('A')}));
    // An archive of it, and a text: no D88 image to compare.
    cwd.write("a.zip", testarchive::archiveOf({{"a.d88", testimage::buildImage({testimage::demoDisk('A')})}}, "zip"));
    cwd.write("notes.txt", testimage::bytesOf(std::string(1000, 'x')));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"a.zip", "a.d88"},
         1,
         "d88info: a.zip: is no D88 image (an archive, or another file): --diff compares two D88 images\n"},
        {{"a.d88", "notes.txt"},
         1,
         "d88info: notes.txt: is no D88 image (an archive, or another file): --diff compares two D88 images\n"},
        {{"a.d88", "missing.d88"}, 1, "d88info: missing.d88: cannot open the image: No such file or directory\n"},
        {{"a.d88", "a.d88:3"}, 1, "d88info: a.d88: holds no disk 3 (its disks: 1)\n"},
        {{"a.d88"}, 2, "d88info: --diff compares two dumps, A and B (see d88info --help)\n"},
        {{"--summary", "a.d88", "a.d88"},
         2,
         "d88info: --diff takes no --summary, --tracks, --check, --dat, --map, --deleted or --fs (see d88info "
         "--help)\n"},
    };
    for (const Case& c : cases) {
        const testimage::ProcessResult run = diff(cwd, c.args);
        EXPECT_EQ(c.status, run.status) << c.args.back();
        EXPECT_EQ(c.err, run.err);
        EXPECT_EQ("", run.out);
    }
}

// Each difference wherever it stands: the last track, the deleted-data byte
// alone, data of other lengths, the second of two records of one ID; the
// files where only B is recognised; and the disk a name ends in.
TEST(Diff, EachDifferenceIsFoundWhereverItStands) {
    const struct {
        const char* what;
        void (*changeA)(Disk&);
        void (*changeB)(Disk&);
        std::string differences;
    } cases[] = {
        {"the deleted-data byte alone", [](Disk& a) { a.record(20, 7)->deleted = 0x10; }, [](Disk&) {},
         "  track 20 (C 10, H 0, R 7, N 1): status 0x00 and deleted-data byte 0x10 in A, 0x00 and 0x00 in B\n"},
        {"data longer in B", [](Disk&) {},
         [](Disk& b) {
             b.record(20, 7)->data.resize(300, 0);
             b.record(20, 7)->data[0] ^= 1;
         },
         "  track 20 (C 10, H 0, R 7, N 1): data differs in 45 bytes, the first at 0\n"},
        {"data shorter in B, the same as far as it goes", [](Disk&) {},
         [](Disk& b) { b.record(20, 7)->data.resize(128); },
         "  track 20 (C 10, H 0, R 7, N 1): data differs in 128 bytes, the first at 128\n"},
        {"a record only in B", [](Disk&) {}, [](Disk& b) { onLastTrack(b, 0x22); },
         "  track 163 (C 81, H 1, R 1, N 1): only in B\n"},
        {"the last track", [](Disk& a) { onLastTrack(a, 0x11); }, [](Disk& b) { onLastTrack(b, 0x22); },
         "  track 163 (C 81, H 1, R 1, N 1): data differs in 256 bytes, the first at 0\n"},
        {"the second of two records of one ID", [](Disk& a) { twiceOnTrack30(a, 0x33); },
         [](Disk& b) { twiceOnTrack30(b, 0x44); },
         "  track 30 (C 15, H 0, R 1, N 1), copy 2: data differs in 256 bytes, the first at 0\n"},
    };
    const testimage::ScratchDir cwd;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Disk a = testimage::demoDisk('A'), b = testimage::demoDisk('A');
        c.changeA(a);
        c.changeB(b);
        cwd.write("a.d88", testimage::buildImage({a}));
        cwd.write("b.d88", testimage::buildImage({b}));
        const testimage::ProcessResult run = diff(cwd, {"a.d88", "b.d88"});
        EXPECT_EQ(3, run.status) << run.err;
        EXPECT_EQ("diff: A a.d88, B b.d88\ndisk 0 of A and disk 0 of B: 1 difference\n" + c.differences,
                  run.out.substr(0, run.out.find("  MUS")).substr(0, run.out.find("the dumps")));
    }

    // The files are those of the disk either reading is taken for: here B's
    // alone is recognised (A's boot sector is another).
    Disk a = testimage::demoDisk('A');
    a.record(0, 1)->data[5] ^= 0xFF;
    a.record(20, 7)->data[0] ^= 0xFF;  // a sector of MUS100
    cwd.write("a.d88", testimage::buildImage({a}));
    cwd.write("b.d88", testimage::buildImage({testimage::demoDisk('A')}));
    const testimage::ProcessResult onlyB = diff(cwd, {"a.d88", "b.d88"});
    EXPECT_EQ(3, onlyB.status);
    EXPECT_NE(std::string::npos, onlyB.out.find("\n  MUS100  1 of its 5 sectors differ;")) << onlyB.out;

    // A sector one reading lacks: the file's sectors from there on are
    // missing in it.
    Disk shortB = testimage::demoDisk('A');
    std::vector<testimage::Record>& t20 = shortB.track(20)->records;
    t20.erase(t20.begin() + 6);  // R 7
    for (testimage::Record& rec : t20) rec.sectorCount = static_cast<std::uint16_t>(t20.size());
    cwd.write("a.d88", testimage::buildImage({testimage::demoDisk('A')}));
    cwd.write("b.d88", testimage::buildImage({shortB}));
    const testimage::ProcessResult lacking = diff(cwd, {"a.d88", "b.d88"});
    EXPECT_EQ(3, lacking.status);
    EXPECT_EQ(
        "diff: A a.d88, B b.d88\n"
        "disk 0 of A and disk 0 of B: 1 difference\n"
        "  track 20 (C 10, H 0, R 7, N 1): only in A\n"
        "  MUS100  1 of its 5 sectors differ; sound in A 5, in B 2, in either 5; track 20 (C 10, H 0, R 7): sound in "
        "A, missing in B, data or status differ; track 20 (C 10, H 0, R 8): sound in A, missing in B; track 20 (C 10, "
        "H 0, R 9): sound in A, missing in B\n"
        "the dumps differ\n",
        lacking.out);

    // "NAME:N" is disk N of NAME, of one or two digits, unless a file has
    // that whole name.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } names[] = {
        {{"b.d88:10", "b.d88"}, 1, "d88info: b.d88: holds no disk 10 (its disks: 1)\n"},
        {{"b.d88:100", "b.d88"}, 1, "d88info: b.d88:100: cannot open the image: No such file or directory\n"},
        {{"b.d88:", "b.d88"}, 1, "d88info: b.d88:: cannot open the image: No such file or directory\n"},
        {{"b.d88:0", "b.d88"}, 0, ""},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.args[0]);
        const testimage::ProcessResult run = diff(cwd, n.args);
        EXPECT_EQ(n.status, run.status);
        EXPECT_EQ(n.err, run.err);
    }
#ifndef _WIN32
    // A file named as a disk of another is itself (Windows allows no ':').
    cwd.write("b.d88:1", testimage::buildImage({testimage::demoDisk('B')}));
    const testimage::ProcessResult named = diff(cwd, {"b.d88:1", "b.d88"});
    EXPECT_EQ(3, named.status) << named.err;
    EXPECT_EQ(0u, named.out.find("diff: A b.d88:1, B b.d88\n")) << named.out;
#endif
}

TEST(Diff, EveryTrackIsComparedHoweverManyRecordsItsWalksPass) {
    // Track t starts at record t of one chain, and each walk runs on to the
    // chain's end: 62,000 records walked in all, or 314,000, past what the
    // diff keeps of one walk over the disk.
    for (const int records : {464, 2000}) {
        SCOPED_TRACE(records);
        const Bytes a = testimage::staggeredStartsImage(1, records);
        Bytes b = a;
        b[688 + 16 * 300 + 8] = 0x10;  // the status of record 300, which every walk passes
        const testimage::ScratchDir cwd;
        cwd.write("a.d88", a);
        cwd.write("b.d88", b);
        const testimage::ProcessResult run = diff(cwd, {"a.d88", "b.d88"});
        EXPECT_EQ(3, run.status) << run.err;
        std::string expected = "diff: A a.d88, B b.d88\ndisk 0 of A and disk 0 of B: 164 differences\n";
        for (int track = 0; track < 164; ++track) {
            expected += "  track " + std::to_string(track) +
                        " (C 1, H 1, R 44, N 1): status 0x00 and deleted-data byte 0x00 in A, 0x10 and 0x00 in B\n";
        }
        EXPECT_EQ(expected + "the dumps differ\n", run.out);
    }
}
