// Fuzzes the reader: the input is parameter bytes and an image, opened from
// memory. Walks the directory, selects every disk and bad indexes, lists every
// track, reads every listed sector and spans that start at them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "d88/d88_image.h"
#include "fuzz/reader_parameters.h"

namespace {

constexpr int kIdsPerTrack = 64;    // bounds the work on one track
constexpr int kReadBudget = 1024;   // sector and span reads per input
constexpr int kContentChecks = 16;  // reads per input checked against the image

void require(bool holds) {
    if (!holds) std::abort();
}

bool standsInImage(const std::uint8_t* image, std::size_t size, const std::uint8_t* bytes, int count) {
    return memmem(image, size, bytes, static_cast<std::size_t>(count)) != nullptr;
}

// A buffer of exactly the size the reader is told, so that any write beyond it
// is caught.
std::vector<std::uint8_t> exactBuffer(int size) {
    return std::vector<std::uint8_t>(size > 0 ? static_cast<std::size_t>(size) : 0);
}

void expectNoCurrentDisk(D88Image& reader) {
    require(reader.mediaType() == -1);
    require(reader.diskName()[0] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size <= ReaderParameters::kSize) return 0;
    const ReaderParameters p = ReaderParameters::decode(data);
    const std::uint8_t* imageBytes = data + ReaderParameters::kSize;
    const std::size_t imageSize = size - ReaderParameters::kSize;

    D88Image reader;
    if (!reader.openSource(memorySource(imageBytes, imageSize))) return 0;
    const int count = reader.diskCount();
    require(count >= 0 && count <= kMaxDisks);
    for (int bad : {-1, count, count + 1, -2147483647 - 1, 2147483647}) {
        require(!reader.selectDisk(bad));
        expectNoCurrentDisk(reader);
    }

    int checks = 0;
    int budget = kReadBudget;
    std::vector<std::uint8_t> ids(4 * kIdsPerTrack);
    std::vector<std::uint8_t> sector = exactBuffer(p.maxBytes);
    std::vector<std::uint8_t> span = exactBuffer(p.total);
    for (int disk = 0; disk < count; ++disk) {
        if (!reader.selectDisk(disk)) {
            expectNoCurrentDisk(reader);
            continue;
        }
        require(std::strlen(reader.diskName()) <= 16);
        require(reader.mediaType() >= 0 && reader.mediaType() <= 255);
        reader.setSectorRange(p.firstSector, p.lastSector);
        for (int track = -1; track <= kTrackCount; ++track) {
            const int idsMax = p.maxBytes < 0 ? p.maxBytes : std::min(4 * kIdsPerTrack, p.maxBytes * 4);
            const int listed = reader.listSectorIds(track, ids.data(), idsMax);
            require(listed >= 0 && listed % 4 == 0 && listed <= std::max(idsMax, 0));
            for (const std::uint8_t* id = ids.data(); id < ids.data() + listed && budget > 0; id += 4, --budget) {
                const int c = id[0], h = id[1], r = id[2], n = id[3];
                const int got = reader.readSector(track, c, h, r, n, sector.data(), p.maxBytes);
                require(got >= 0 && got <= std::max(p.maxBytes, 0));
                if (got > 0 && checks < kContentChecks) {
                    ++checks;
                    require(standsInImage(imageBytes, imageSize, sector.data(), got));
                }
                const int spanned = reader.readSectors(track, c, h, r, p.sizeCode, span.data(), p.total);
                require(spanned >= 0 && spanned <= std::max(p.total, 0));
            }
        }
    }
    return 0;
}
