#ifndef TESTS_SUPPORT_INFO_COLLECT_H
#define TESTS_SUPPORT_INFO_COLLECT_H

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/image_builder.h"
#include "tool/d88info/check/image_check.h"

// Everything d88info's check of an image hands its writer, kept for a test.
struct Collected {
    CheckResult result;
    ImageHead image;
    ImageEnd end;
    std::vector<DiskFacts> disks;
    struct Place {
        int track;
        AnomalyKind kind;
        AnomalyClass anomalyClass;
        std::string particulars;
    };
    std::vector<Place> places;  // with listTracks
    std::vector<std::pair<int, std::vector<std::array<int, 4>>>> tracks;
    std::vector<std::pair<int, int>> shared;
    struct Join {
        int track;          // the track whose walk joins
        std::size_t after;  // its IDs listed before
        int disk, listedBy;
        std::uint64_t position;
        long records;
    };
    std::vector<Join> joins;
    long unlisted = 0;

    // Every tallied anomaly of the image and its disks, as "kind: particulars"
    // lines, for a failure message.
    std::string describe() const;
    // The first tallied anomaly of `kind` on the image or any disk.
    const TalliedAnomaly* find(AnomalyKind kind) const;
};

Collected collect(const testimage::Bytes& image, const InfoOptions& options = {});
Collected collectFile(const std::filesystem::path& image, const InfoOptions& options = {});

// The size that d88cut leaves each file at, by the states d88info gives them:
// of a name that several disks write, the last disk's that writes it.
std::map<std::string, std::size_t> sizesD88cutWrites(const Collected& collected);

// The text or the JSON of d88info on `image`, in process; `damage` may change
// the file after the reader has listed its disks.
std::string reportOf(const testimage::Bytes& image, const InfoOptions& options = {},
                     void (*damage)(const std::filesystem::path&) = nullptr);

#endif
