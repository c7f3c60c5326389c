#include "tool/common/catalogue.h"

#include <array>
#include <cstdio>

namespace {

constexpr int kSpan = 1280;  // five sectors

// Three rows a track, as the catalogue lays them out.
// clang-format off
constexpr CutEntry kDiskARows[] = {
    {20, 5, 0, kSpan},  {20, 10, 0, kSpan}, {20, 15, 0, kSpan},
    {22, 4, 0, kSpan},  {22, 9, 0, kSpan},  {22, 14, 0, kSpan},
    {24, 3, 0, kSpan},  {24, 8, 0, kSpan},  {24, 13, 0, kSpan},
    {0, 0, 0, 0},
};

constexpr CutEntry kDiskBRows[] = {
    {39, 13, 0, kSpan}, {41, 2, 0, kSpan},  {41, 7, 0, kSpan}, {41, 12, 0, kSpan},
    {43, 1, 0, kSpan},  {43, 6, 0, kSpan},  {43, 11, 0, kSpan},
    {0, 0, 0, 0},
};

// clang-format on

// Disk C holds Disk A's nine files at the same places, and a tenth on track
// 70: its rows are Disk A's, then that one.
constexpr int kDiskARowCount = sizeof kDiskARows / sizeof kDiskARows[0] - 1;
constexpr std::array<CutEntry, kDiskARowCount + 2> diskCRows() {
    std::array<CutEntry, kDiskARowCount + 2> rows{};
    for (int i = 0; i < kDiskARowCount; ++i) rows[static_cast<std::size_t>(i)] = kDiskARows[i];
    rows[kDiskARowCount] = {70, 1, 0, kSpan};
    rows[kDiskARowCount + 1] = {0, 0, 0, 0};
    return rows;
}
constexpr std::array<CutEntry, kDiskARowCount + 2> kDiskCRows = diskCRows();

constexpr CutEntry kNoEntry = {0, 0, 0, 0};
constexpr CutEntry kDriverEntry = {39, 1, 0, 1792};  // seven sectors

}  // namespace

const DiskCatalogue kKnownDisks[kKnownDiskCount] = {
    {'A', 41011, nullptr, kNoEntry, "MUS1%02d", kDiskARows},
    {'B', 14614, "DRIVER", kDriverEntry, "MUS2%02d", kDiskBRows},
    {'C', 48686, nullptr, kNoEntry, "MUS3%02d", kDiskCRows.data()},
};

bool catalogueFile(const DiskCatalogue& disk, int index, CatalogueFile& file) {
    if (index < 0) return false;
    if (disk.fixedName != nullptr) {
        if (index == 0) {
            std::snprintf(file.name, sizeof file.name, "%s", disk.fixedName);
            file.entry = disk.fixedEntry;
            return true;
        }
        --index;
    }
    // The end row is found by walking, so `index` is never past it.
    for (int row = 0; row <= index; ++row) {
        if (disk.rows[row].sector == 0) return false;
    }
    std::snprintf(file.name, sizeof file.name, disk.namePattern, index);
    file.entry = disk.rows[index];
    return true;
}
