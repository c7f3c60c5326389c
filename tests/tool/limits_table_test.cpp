// The README's Limits tables give the bounds that the limits header holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "d88/d88_limits.h"

namespace {

std::string readme() {
    std::ifstream in(std::filesystem::path(D88CUT_SOURCE_DIR) / "README.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "131,072" for 131072.
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// The row of the table whose first cell begins with `what`.
std::string rowOf(const std::string& text, const std::string& what) {
    const std::size_t at = text.find("\n| " + what);
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

}  // namespace

TEST(Limits, TheReadmeGivesEachBoundTheHeaderHolds) {
    const std::string text = readme();
    ASSERT_FALSE(text.empty());
    const struct {
        const char* what;
        std::string figure;
    } rows[] = {
        {"disks of an image", grouped(kMaxDisks)},
        {"positions", "below " + std::to_string(kPositionLimit >> 30) + " GiB"},
        {"positions",
         std::to_string(kPositionLimit >> 30) + " GiB + " + grouped(kReadLimit - kPositionLimit) + " bytes"},
        {"records a walk passes", grouped(kMaxWalkRecords)},
        {"records kept across walks", grouped(kMaxKeptRecords)},
        {"records kept across walks", "over " + grouped(kLongWalk) + " records"},
        {"record headers kept across walks", grouped(kKeptHeaders)},
        {"stretches of the file kept as read", grouped(kMaxReadRanges)},
        {"a pipe copied", std::to_string(kPositionLimit >> 30) + " GiB + " + grouped(kReadLimit - kPositionLimit)},
        {"places kept a kind and disk", std::to_string(kPlacesKept)},
        {"records listed in a report", grouped(kMaxListedRecords)},
        {"values a particular lists", std::to_string(kListedValues) + ", then"},
        {"data digests kept", grouped(kMaxDataDigests)},
        {"IDs a walk keeps to find duplicates", grouped(kMaxWalkRecords)},
        {"a member's bytes", std::to_string(kMemberSlack >> 20) + " MiB after the last"},
        {"cells of a picture",
         grouped(kMaxPictureCells) + " a picture and " + grouped(kMaxRowCells) + " a track's row"},
        {"cells of a picture", "at most " + std::to_string(kMaxPictureBytes >> 20) + " MiB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string line = rowOf(text, row.what);
        ASSERT_FALSE(line.empty()) << "no row";
        EXPECT_NE(std::string::npos, line.find(row.figure)) << row.figure << " not in: " << line;
    }
}
