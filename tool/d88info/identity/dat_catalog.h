#ifndef TOOL_D88INFO_IDENTITY_DAT_CATALOG_H
#define TOOL_D88INFO_IDENTITY_DAT_CATALOG_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tool/d88info/identity/fingerprint.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/status.h"

// The files that DATs (Logiqx XML: datafile, game or machine, rom; or
// ClrMamePro's text: game ( rom ( name ... size ... crc ... ) )) and MAME's
// software lists (softwarelist, software, part, dataarea, rom) name, with their
// size and hashes, the XML read with expat, for telling which dump an image is.
//
// A ClrMamePro DAT is held to the same bounds. An XML file is read as a stream and refused, with the reason, where it
// declares entities (no expansion is ever made), nests deeper than
// kMaxDepth, holds a name, attribute or text longer than kMaxToken, is longer
// than kMaxBytes, or names more than kMaxRoms files (each DAT): so no DAT can
// make the load take much more time or memory than its own bytes.
class DatCatalog {
public:
    static constexpr int kMaxDepth = kMaxDatDepth;
    static constexpr std::size_t kMaxToken = kMaxDatToken;
    static constexpr std::uint64_t kMaxBytes = kMaxDatBytes;
    static constexpr std::size_t kMaxRoms = kMaxDatRoms;

    struct Rom {
        std::uint32_t set, entry, name;  // offsets of their texts
        std::uint64_t size;
        bool hasCrc, hasMd5, hasSha1;
        bool badDump;  // the DAT's status="baddump": the entry is known to be a bad dump
        std::uint32_t crc32;
        std::array<std::uint8_t, 16> md5;
        std::array<std::uint8_t, 20> sha1;
    };
    // An entry an image's bytes match: the set, the entry (game, machine or
    // software) and the file's name in it, and by which hash.
    struct Match {
        std::string set, entry, rom;
        const char* by;  // "SHA-1", "MD5" or "CRC32"
        bool badDump;
    };
    // A DAT as loaded: its path and how many files it gave.
    struct Loaded {
        std::string path;
        std::size_t files;
        // Roms left out for a digest that is none, and the first one's name.
        std::size_t leftOut = 0;
        std::string firstLeftOut = "";
    };

    // Adds the files of the DAT at `path`; fails, with the reason, where it
    // cannot be read or is refused (then nothing of it is added).
    Status load(const char* path);
    // The same for a stream opened for reading (which stays the caller's),
    // named `name`.
    Status load(std::FILE* stream, const std::string& name);
    // Builds the indexes the matches use, once every DAT is loaded (a load
    // leaves them stale: indexing after each of many lists would sort all
    // that came before again). Before any match; not while matches run.
    void finish() {
        texts_.shrink_to_fit();
        index();
    }
    bool empty() const { return roms_.empty(); }
    std::size_t size() const { return roms_.size(); }
    const std::vector<Loaded>& loaded() const { return loaded_; }
    // The seconds spent loading the DATs, in all.
    double loadSeconds() const { return loadSeconds_; }

    // The hashes that matching bytes of `size` needs: each file of that
    // size's strongest.
    unsigned hashesFor(std::uint64_t size) const;
    // The files of the fingerprint's size whose strongest hash that both have
    // agrees (`matches`), and those of its size and named `name` whose hash
    // does not (a bad or altered dump of a known file: `sameSize`; many
    // formats give every disk one size, so the size alone says nothing).
    void match(const Fingerprint& f, const std::string& name, std::vector<Match>& matches,
               std::vector<Match>& sameSize) const;

    // A file as a DAT names it (its size decimal or 0x-hexadecimal, its hashes
    // of exactly their digits), into `r`; false where it has no size, or no
    // hash to match it by (a file not dumped).
    static bool romOf(const char* size, const char* crc, const char* md5, const char* sha1, const char* status, Rom& r);
    // Which of a rom's digests is given but is no digest (not 8, 32 or 40
    // hexadecimal digits): "CRC32", "MD5" or "SHA-1"; nullptr where none.
    static const char* malformedDigest(const char* crc, const char* md5, const char* sha1);
    // For the readers: the rom `name` is left out, its `digest` none.
    void leaveOut(const char* name, const char* digest);
    // For the readers of each format, as they read: keeps the text `s` and
    // says where; adds `r` named `name`, false where the DAT whose files begin
    // at `romsBefore` would name more than kMaxRoms.
    std::uint32_t keep(const char* s);
    bool add(Rom r, std::uint32_t set, std::uint32_t entry, const char* name, std::size_t romsBefore);

private:
    friend class DatParser;
    std::string text(std::uint32_t at) const { return std::string(texts_.c_str() + at); }
    Match named(const Rom& rom, const char* by) const {
        return {text(rom.set), text(rom.entry), text(rom.name), by, rom.badDump};
    }

    // Indexes of roms_ by size and the strongest hash each has; and by size
    // and name.
    void index();

    std::string texts_;      // each text once in a row, ended by a zero byte
    std::vector<Rom> roms_;  // in the order of the DATs
    std::vector<Loaded> loaded_;
    std::size_t leftOut_ = 0;  // of the DAT being loaded
    std::string firstLeftOut_;
    double loadSeconds_ = 0;
    std::vector<std::uint32_t> bySha1_, byMd5_, byCrc_, byName_;
    std::vector<std::pair<std::uint64_t, unsigned>> hashesBySize_;  // each size once, rising
};

#endif
