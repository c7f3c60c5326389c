/*
 * Builds the named disk images that the fuzz corpora start from. Each begins as a demo disk
 * thinned to a few tracks, is changed through a lambda where a defect is wanted, and is then
 * serialised by buildImage; the truncated ones are cut after that step. The full demo image, the
 * empty one and the long record chains bypass this path.
 */
#include "fuzz/seed_images.h"

#include "tests/support/chain_image.h"
#include "tests/support/demo_image.h"

using testimage::Bytes;
using testimage::Disk;

namespace {

// A demo disk that keeps only the tracks that recognition and the catalogues
// read, so that the seeds stay small enough to mutate quickly.
Disk sparseDisk(char letter) {
    Disk disk = testimage::demoDisk(letter);
    std::vector<testimage::Track> kept;
    for (const testimage::Track& track : disk.tracks) {
        const int t = track.index;
        // A lambda passed to damaged() must name a track kept here, because thinning comes first:
        // removing track 22 would change nothing if 22 were dropped.
        if (t == 0 || (t >= 20 && t <= 25) || (t >= 39 && t <= 44) || t == 70 || t == 71) kept.push_back(track);
    }
    disk.tracks = kept;
    return disk;
}

template <typename Damage>
Disk damaged(char letter, Damage damage) {
    Disk disk = sparseDisk(letter);
    damage(disk);
    return disk;
}

// Works on its own copy, so one built image can be cut at several lengths. The size must not
// exceed the image's, as resize would then append zeros.
Bytes truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

}  // namespace

// Names become file names in one folder, together with those of regressionImages(), so a name used
// twice would leave only the later image.
std::vector<std::pair<std::string, Bytes>> seedImages() {
    using testimage::buildImage;
    const Bytes sparseA = buildImage({sparseDisk('A')});
    return {
        {"demo", testimage::demoImage()},
        {"sparse-abc", buildImage({sparseDisk('A'), sparseDisk('B'), sparseDisk('C')})},
        {"absent-track", buildImage({damaged('A', [](Disk& d) { d.removeTrack(22); })})},
        {"short-record", buildImage({damaged('B', [](Disk& d) { d.record(41, 5)->data.resize(100); })})},
        {"size-zero", buildImage({damaged('C', [](Disk& d) { d.sizeField = 0; }), sparseDisk('A')})},
        {"small-count", buildImage({damaged('A',
                                            [](Disk& d) {
                                                // A walk from the track's start stops at index 2,
                                                // where the count of 3 is met, although the track
                                                // holds further records.
                                                for (auto& rec : d.track(20)->records) rec.sectorCount = 3;
                                            })})},
        {"data-size-field-too-large",
         buildImage({damaged('A', [](Disk& d) { d.record(20, 6)->dataSizeField = 0x1000; })})},
        {"track-offset-2-31", buildImage({damaged('A', [](Disk& d) { d.trackOffsetFields[24] = 0x80000000u; })})},
        {"disk-size-2-31", buildImage({damaged('B', [](Disk& d) { d.sizeField = 0x80000000u; })})},
        {"track-offset-past-disk", buildImage({damaged('C', [](Disk& d) { d.trackOffsetFields[70] = 0x7FFFFFFFu; })})},
        {"other-size-code", buildImage({damaged('B', [](Disk& d) { d.record(39, 3)->n = 2; })})},
        {"reversed-records", buildImage({damaged('A',
                                                 [](Disk& d) {
                                                     auto& records = d.track(20)->records;
                                                     records.assign(records.rbegin(), records.rend());
                                                 })})},
        {"missing-boot-after-a", buildImage({sparseDisk('A'), damaged('B', [](Disk& d) { d.removeTrack(0); })})},
        {"truncated-in-track", truncated(sparseA, sparseA.size() / 2)},
        {"truncated-in-header", truncated(sparseA, 500)},
        {"empty", {}},
    };
}

std::vector<std::pair<std::string, Bytes>> regressionImages() {
    return {
        // Walks that no count ended ran through the later disks to the end of
        // the file, for every sector read.
        {"walk-never-ends-dense-chain", testimage::chainImage(3, 4096, 0)},
        {"walk-never-ends-sparse-chain", testimage::chainImage(3, 16384, 2000)},
    };
}
