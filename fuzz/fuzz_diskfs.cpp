// Fuzzes the file-system layer: the input is an image, opened from memory.
// Each disk is read as whatever its checks say, then as each system in turn;
// every file's bytes are taken as a salvage takes them. The listing keeps its
// bounds, a file's bytes are the sectors its listing names, and nothing the
// layer reads runs past what it was handed.
#include <cstdlib>

#include "d88/d88_image.h"
#include "diskfs/file_system.h"
#include "diskfs/fs_limits.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

void checkListing(D88Image& reader, const FileSystemListing& listing) {
    require(listing.files.size() <= static_cast<std::size_t>(kMaxFsEntries));
    for (const DiskFile& f : listing.files) {
        require(f.pieces.size() <= static_cast<std::size_t>(kMaxFsSectors));
        if (f.deleted || f.folder) continue;
        std::size_t expected = 0;
        for (const DiskFile::Piece& piece : f.pieces) expected += piece.used;
        const std::vector<std::uint8_t> bytes = fileBytes(reader, listing, f, 0xE5, false);
        require(bytes.size() == expected);
        require(f.whole() == (f.damaged == 0 && f.missing == 0 && f.shortSectors == 0 && !f.cutShort));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    D88Image reader;
    if (!reader.openSource(memorySource(data, size))) return 0;
    // The first disks are enough: each costs a listing per system.
    for (int index = 0; index < reader.diskCount() && index < 4; ++index) {
        require(reader.selectDisk(index));
        FileSystemListing listing;
        if (readFileSystem(reader, nullptr, listing)) checkListing(reader, listing);
        for (const FileSystemFormat* format : fileSystemFormats()) {
            if (!readFileSystem(reader, format, listing)) continue;
            require(listing.forced);
            checkListing(reader, listing);
        }
    }
    return 0;
}
