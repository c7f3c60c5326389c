// Writes the seed corpora of the fuzz targets: DIR/run holds the seed and
// regression images as they are, DIR/reader the same behind the reader
// target's parameter bytes, DIR/dat a DAT and a software list, DIR/fs disks
// of each file system the tests' writers make, sound and damaged.
#include <filesystem>
#include <string>

#include "fuzz/reader_parameters.h"
#include "fuzz/seed_images.h"
#include "tests/support/fs_images.h"
#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"

int main(int argc, char** argv) {
    // A wrong argument count ends with status 2 before anything is created.
    if (argc != 2) return 2;
    const std::filesystem::path dir = argv[1];
    // Folders that already exist are accepted and keep their contents, so a file from an earlier
    // run stays unless one of the same name replaces it.
    std::filesystem::create_directories(dir / "run");
    std::filesystem::create_directories(dir / "reader");
    std::filesystem::create_directories(dir / "dat");
    std::filesystem::create_directories(dir / "fs");
    {
        // Each system's disk with a few files, and the same with its tables' first sector damaged.
        std::vector<std::pair<std::string, testimage::Disk>> disks;
        testimage::N88Disk n88("2D");
        n88.add({"PROG", "", 0x01, testimage::fileContent("PROG", 3000)});
        n88.add({"TEXT", "", 0x00, testimage::fileContent("TEXT", 200)});
        disks.emplace_back("n88-2d.d88", n88.disk());
        testimage::N88Disk n88hd("2HD");
        n88hd.add({"BIG", "", 0x80, testimage::fileContent("BIG", 9000)});
        disks.emplace_back("n88-2hd.d88", n88hd.disk());
        testimage::HuDisk hu("2D");
        // The folder has to be added first, since its number is what places FILE inside it.
        const int folder = hu.addFolder("DIR");
        hu.add({"FILE", "Bin", 0x01, testimage::fileContent("FILE", 5000), 0x3000, 0x3000}, folder);
        disks.emplace_back("hu-2d.d88", hu.disk());
        testimage::FmDisk fm("2D");
        fm.add({"GAME", 2, 0, 0, testimage::FmDisk::machineFile(testimage::fileContent("CODE", 700), 0x1000, 0x1000)});
        disks.emplace_back("fm-2d.d88", fm.disk());
        // Bound by reference: the loop below changes the stored disk itself, so the sound image
        // has to be written before it. Each entry yields two files, such as n88-2d.d88 and
        // damaged-n88-2d.d88.
        for (auto& [name, disk] : disks) {
            testimage::writeFile(dir / "fs" / name, testimage::buildImage({disk}));
            for (testimage::Track& track : disk.tracks) {
                // The first record of every track is marked, whichever system the disk belongs to;
                // a track with no records has no front() to touch.
                if (!track.records.empty()) track.records.front().status = 0xB0;
            }
            testimage::writeFile(dir / "fs" / ("damaged-" + name), testimage::buildImage({disk}));
        }
    }
    // Two entry forms in one DAT: a game with a decimal size and full hashes, and a machine with a
    // hexadecimal size and a crc that is no number. 348848 is also one of the sizes the DAT target
    // asks the catalogue to match.
    const std::string logiqx =
        "<?xml version=\"1.0\"?>\n<datafile><header><name>Seed</name></header>\n<game name=\"G\"><rom "
        "name=\"g.d88\" size=\"348848\" crc=\"91b95d80\" md5=\"973e18b0f75ee2da92b29727c88d6ed4\" "
        "sha1=\"dfa6065f03002df622fc58ce82614725f61527a5\"/></game>\n<machine name=\"M\"><rom name=\"m.d88\" "
        "size=\"0x10\" crc=\"zz\"/></machine></datafile>\n";
    const std::string list =
        "<softwarelists><softwarelist name=\"l\"><software name=\"s\"><part name=\"flop1\"><dataarea "
        "name=\"flop\" size=\"348848\"><rom name=\"s.d88\" size=\"348848\" crc=\"282f0921\" "
        "sha1=\"3c081b6473ebb67f2eb96a3f7ae5aa8a619766a3\"/></dataarea></part></software></softwarelist>"
        "</softwarelists>\n";
    testimage::writeFile(dir / "dat" / "logiqx.dat", testimage::Bytes(logiqx.begin(), logiqx.end()));
    testimage::writeFile(dir / "dat" / "softwarelist.xml", testimage::Bytes(list.begin(), list.end()));
    auto images = seedImages();
    // Regressions join the seeds here, so the loop below gives them the same treatment in both
    // folders.
    for (auto& regression : regressionImages()) images.push_back(std::move(regression));
    for (const auto& [name, image] : images) {
        testimage::writeFile(dir / "run" / name, image);
        for (const auto& [variant, parameters] : seedParameterSets()) {
            // The parameters must come first: the reader target decodes the leading 8 bytes and
            // takes the rest as the image. In the "tool" set, bytes 40 01 read as 320, and times 4
            // give a total of 1280.
            testimage::Bytes input(parameters.begin(), parameters.end());
            input.insert(input.end(), image.begin(), image.end());
            testimage::writeFile(dir / "reader" / (name + "-" + variant), input);
        }
    }
    return 0;
}
