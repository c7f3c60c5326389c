// The reader of DATs and software lists on any bytes: it loads them or
// refuses them with a reason, never crashes, keeps within its bounds, and
// what it loads can be matched against.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool/d88info/identity/dat_catalog.h"

namespace {

void require(bool property, const char* what) {
    if (property) return;
    std::fprintf(stderr, "broken property: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) return 0;
    if (std::fwrite(data, 1, size, stream) != size || std::fseek(stream, 0, SEEK_SET) != 0) {
        std::fclose(stream);
        return 0;
    }
    DatCatalog catalog;
    const Status loaded = catalog.load(stream, "fuzz.dat");
    std::fclose(stream);
    catalog.finish();
    require(static_cast<bool>(loaded) == loaded.reason().empty(), "a DAT is loaded, or refused with a reason");
    require(loaded || catalog.empty(), "a refused DAT adds nothing");
    require(catalog.size() <= DatCatalog::kMaxRoms, "at most kMaxRoms files");
    // Every file it holds can be asked for, whatever its size.
    Fingerprint f;
    f.taken = f.whole = true;
    f.hashes = kAllHashes;
    for (const std::uint64_t bytes : {std::uint64_t{0}, std::uint64_t{348848}, std::uint64_t{1} << 40}) {
        f.size = bytes;
        std::vector<DatCatalog::Match> matches, sameSize;
        catalog.match(f, "a.d88", matches, sameSize);
        require(catalog.hashesFor(bytes) <= kAllHashes, "hashes are of the three");
    }
    return 0;
}
