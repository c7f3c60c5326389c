// The README's Limits tables give the bounds that the limits headers hold:
// the reader's and d88info's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "d88/d88_limits.h"
#include "tool/d88info/info_limits.h"

namespace {

// A file that cannot be opened gives an empty string rather than an error, which is why the test
// first asserts that the text is not empty.
std::string readme() {
    std::ifstream in(std::filesystem::path(D88CUT_SOURCE_DIR) / "README.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "131,072" for 131072.
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an insertion never moves the places still to come: 1234567 becomes
    // 1234,567 at 4 and then 1,234,567 at 1. The index is signed because a number of one or two
    // digits starts below zero, and stopping at 0 keeps a comma from the front of 131072.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// The row of the table whose first cell begins with `what`.
std::string rowOf(const std::string& text, const std::string& what) {
    // The newline in the pattern ties the match to the start of a line, so the same words
    // elsewhere in the text do not count. The first match wins, so `what` must be long enough to
    // tell its row from the others.
    const std::size_t at = text.find("\n| " + what);
    if (at == std::string::npos) return "";
    // Leaves out the newline at both ends. On a last line with no newline the count is far too
    // large, and substr stops at the end of the text.
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

}  // namespace

// The expected figures are built from the constants themselves, so changing a bound in a header
// fails here until the README says the same.
TEST(Limits, TheReadmeGivesEachBoundTheHeaderHolds) {
    const std::string text = readme();
    ASSERT_FALSE(text.empty());
    // A row that states several bounds is listed once for each, and each figure is looked for in
    // the same line. Shifts by 30 and by 20 turn bytes into GiB and MiB and drop any remainder, so
    // those figures suit bounds that are whole units. The words around a number must match the
    // README's wording too.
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
        {"fetches kept for the fingerprints",
         std::to_string(kMaxAheadBytes >> 20) + " MiB in " + grouped(kMaxAheadPieces) + " pieces"},
        {"IDs a walk keeps to find duplicates", grouped(kMaxWalkRecords)},
        {"archives inside archives", std::to_string(kMaxArchiveDepth) + " deep"},
        {"entries of one archive", grouped(static_cast<std::uint64_t>(kMaxArchiveEntries))},
        {"entries of the folders of one path", grouped(static_cast<std::uint64_t>(kMaxFolderEntries))},
        {"a member's bytes", std::to_string(kMemberSlack >> 20) + " MiB after the last"},
        {"a member's bytes", "in memory up to " + std::to_string(kMemberMemory >> 20) + " MiB"},
        {"a member looked at", "in memory up to " + std::to_string(kNestedMemory >> 20) + " MiB"},
        {"workers", "1 to " + std::to_string(kMaxJobs) + ", and never more than " +
                        std::to_string(kEntriesAheadPerWorker) + " entries a worker ahead"},
        {"workers", "(at most " + std::to_string(kMaxZipReaders) + ")"},
        {"DATs (`--dat`)", std::to_string(kMaxDats) + " `--dat` a run, " + grouped(kMaxDatFiles) + " DAT files in all"},
        {"DATs (`--dat`)", "each at most " + std::to_string(kMaxDatBytes >> 30) + " GiB and " + grouped(kMaxDatRoms) +
                               " files, elements nested at most " + std::to_string(kMaxDatDepth) +
                               " deep, no name, attribute or text longer than " + std::to_string(kMaxDatToken >> 20) +
                               " MiB"},
        {"records a diff keeps", grouped(kMaxDiffRecords) + " a dump"},
        {"cells of a picture",
         grouped(kMaxPictureCells) + " a picture and " + grouped(kMaxRowCells) + " a track's row"},
        {"cells of a picture", "at most " + std::to_string(kMaxPictureBytes >> 20) + " MiB"},
        {"a picture's name", std::to_string(kMaxPictureNameBytes) + " bytes and `.diskN.svg`"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string line = rowOf(text, row.what);
        // A missing row ends the test here, while a wrong figure below is only recorded, so one
        // run can show several of them.
        ASSERT_FALSE(line.empty()) << "no row";
        EXPECT_NE(std::string::npos, line.find(row.figure)) << row.figure << " not in: " << line;
    }
}
