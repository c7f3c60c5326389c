#include "tool/d88info/identity/dat_catalog.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "platform/name_text.h"
#include "platform/platform_file.h"
#include "tool/d88info/identity/dat_clrmamepro.h"

namespace {

// The value of each hex digit, or -1: a DAT of millions of digests is read
// at the speed of its parse.
constexpr std::array<signed char, 256> kHexDigits = [] {
    std::array<signed char, 256> digits{};
    for (int c = 0; c < 256; ++c) {
        digits[static_cast<std::size_t>(c)] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                                                       : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                              : -1);
    }
    return digits;
}();

bool hexBytes(const char* text, std::uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const int high = kHexDigits[static_cast<unsigned char>(text[2 * i])];
        if (high < 0) return false;  // a short text ends here, at its zero byte
        const int low = kHexDigits[static_cast<unsigned char>(text[2 * i + 1])];
        if (low < 0) return false;
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return text[2 * count] == '\0';
}

// Whether a DAT's first bytes begin XML: after a byte-order mark and blanks,
// a '<'. An empty file is XML too, and refused as such.
bool beginsAsXml(const char* bytes, std::size_t count) {
    // UTF-16, which expat reads by its byte-order mark or its first '<'.
    if (count >= 2 && (std::memcmp(bytes, "\xFF\xFE", 2) == 0 || std::memcmp(bytes, "\xFE\xFF", 2) == 0 ||
                       std::memcmp(bytes, "<\0", 2) == 0 || std::memcmp(bytes, "\0<", 2) == 0)) {
        return true;
    }
    std::size_t at = count >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < count && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    return at == count || bytes[at] == '<';
}

// Shift_JIS (code page 932, as Japanese DAT tools write it), for expat,
// which reads only UTF-8, UTF-16, ASCII and Latin-1 itself: the two-byte
// characters through the system's converter, each asked of it once a DAT
// (a DAT of a million kanji holds a few thousand distinct ones).
using ShiftJisCharacters = std::unordered_map<unsigned, int>;

int shiftJisOf(const char* bytes) {
    std::string text;
    if (!shiftJisToUtf8(std::string(bytes, 2), text) || text.empty()) return -1;
    const auto byte = [&text](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(text[i])); };
    if (text.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    if (text.size() == 3) return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return text.size() == 1 ? byte(0) : -1;
}

int XMLCALL shiftJisCharacter(void* known, const char* bytes) {
    auto& characters = *static_cast<ShiftJisCharacters*>(known);
    const unsigned pair = unsigned{static_cast<unsigned char>(bytes[0])} << 8 | static_cast<unsigned char>(bytes[1]);
    const auto found = characters.find(pair);
    if (found != characters.end()) return found->second;
    const int character = shiftJisOf(bytes);
    try {
        characters.emplace(pair, character);
    } catch (const std::bad_alloc&) {
        // Asked again the next time.
    }
    return character;
}

bool namesShiftJis(const XML_Char* name) {
    std::string folded;
    for (const char* p = name; *p != '\0'; ++p)
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    for (const char* known : {"shift_jis", "shift-jis", "sjis", "x-sjis", "cp932", "windows-31j", "ms_kanji"}) {
        if (folded == known) return true;
    }
    return false;
}

// `known`: the characters this DAT's reading has asked for so far.
int XMLCALL unknownEncoding(void* known, const XML_Char* name, XML_Encoding* info) {
    if (!namesShiftJis(name)) return XML_STATUS_ERROR;
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80) {
            info->map[b] = b;
        } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
            info->map[b] = -2;  // the first of two bytes
        } else if (b >= 0xA1 && b <= 0xDF) {
            info->map[b] = 0xFF61 + (b - 0xA1);  // half-width katakana
        } else {
            info->map[b] = -1;
        }
    }
    info->data = known;
    info->convert = shiftJisCharacter;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// Among the attributes the file spells out (`specified` entries, names and
// values): one that a DTD only gives a default is none of the DAT's.
const char* attribute(const XML_Char** attributes, const char* name, int specified = INT32_MAX) {
    for (int i = 0; i < specified && attributes[i] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
    }
    return nullptr;
}

}  // namespace

// Walks the elements of one DAT and takes its files into the catalogue.
class DatParser {
public:
    // `set`: the set's name until the DAT gives one.
    DatParser(DatCatalog& into, XML_Parser parser, std::uint32_t set)
        : into_(into), parser_(parser), set_(set), romsBefore_(into.roms_.size()) {}

    static void XMLCALL start(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<DatParser*>(self)->started(name, attributes);
    }
    static void XMLCALL end(void* self, const XML_Char* name) { static_cast<DatParser*>(self)->ended(name); }
    static void XMLCALL text(void* self, const XML_Char* s, int length) {
        static_cast<DatParser*>(self)->textOf(s, length);
    }
    static void XMLCALL entity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                               const XML_Char*, const XML_Char*) {
        static_cast<DatParser*>(self)->refuse("it declares entities, which a DAT has no need of");
    }

    // A DTD of its own (an internal subset, as MAME's -listxml and
    // -listsoftware write one) is taken for its element and attribute
    // declarations alone: the defaults it gives attributes are never read
    // (only attributes the file spells out are), and an entity declared in
    // it is refused.

    const std::string& refused() const { return refused_; }
    bool sawRoot() const { return kind_ != Kind::None; }
    // Where the last event stood, for the bound on a token.
    std::uint64_t lastEvent() const { return lastEvent_; }

private:
    enum class Kind { None, Logiqx, SoftwareList };

    void refuse(const std::string& why) {
        if (refused_.empty()) refused_ = why;
        XML_StopParser(parser_, XML_FALSE);
    }
    void noteEvent() {
        const XML_Index at = XML_GetCurrentByteIndex(parser_);
        if (at >= 0) lastEvent_ = static_cast<std::uint64_t>(at);
    }
    void started(const char* name, const XML_Char** attributes) {
        noteEvent();
        const int specified = XML_GetSpecifiedAttributeCount(parser_);
        if (++depth_ > DatCatalog::kMaxDepth) {
            refuse("it nests elements deeper than 64");
            return;
        }
        if (depth_ == 1) {
            if (std::strcmp(name, "datafile") == 0) {
                kind_ = Kind::Logiqx;
            } else if (std::strcmp(name, "softwarelist") == 0 || std::strcmp(name, "softwarelists") == 0) {
                kind_ = Kind::SoftwareList;
            } else {
                refuse(std::string("its root element is <") + name +
                       ">, neither a Logiqx DAT's <datafile> nor a software list's <softwarelist>");
                return;
            }
        }
        if (kind_ == Kind::SoftwareList && std::strcmp(name, "softwarelist") == 0) {
            const char* list = attribute(attributes, "name", specified);
            set_ = into_.keep(list != nullptr ? list : "");
        } else if (kind_ == Kind::Logiqx && depth_ == 3 && std::strcmp(name, "name") == 0 && inHeader_) {
            headerName_ = true;
            headerText_.clear();
        } else if (kind_ == Kind::Logiqx && depth_ == 2 && std::strcmp(name, "header") == 0) {
            inHeader_ = true;
        } else if ((kind_ == Kind::Logiqx && (std::strcmp(name, "game") == 0 || std::strcmp(name, "machine") == 0)) ||
                   (kind_ == Kind::SoftwareList && std::strcmp(name, "software") == 0)) {
            const char* entry = attribute(attributes, "name", specified);
            entry_ = into_.keep(entry != nullptr ? entry : "");
            inEntry_ = true;
        } else if (std::strcmp(name, "rom") == 0 && inEntry_) {
            rom(attributes, specified);
        }
    }

    void rom(const XML_Char** attributes, int specified) {
        const char* name = attribute(attributes, "name", specified);
        if (const char* bad = DatCatalog::malformedDigest(attribute(attributes, "crc", specified),
                                                          attribute(attributes, "md5", specified),
                                                          attribute(attributes, "sha1", specified))) {
            into_.leaveOut(name, bad);
            return;
        }
        DatCatalog::Rom r{};
        if (name == nullptr ||
            !DatCatalog::romOf(attribute(attributes, "size", specified), attribute(attributes, "crc", specified),
                               attribute(attributes, "md5", specified), attribute(attributes, "sha1", specified),
                               attribute(attributes, "status", specified), r)) {
            return;
        }
        if (!into_.add(r, set_, entry_, name, romsBefore_)) refuse("it names more than 16,777,216 files");
    }

    void ended(const char* name) {
        noteEvent();
        if (headerName_ && std::strcmp(name, "name") == 0) {
            headerName_ = false;
            set_ = into_.keep(headerText_.c_str());
        } else if (inHeader_ && std::strcmp(name, "header") == 0) {
            inHeader_ = false;
        } else if (std::strcmp(name, "game") == 0 || std::strcmp(name, "machine") == 0 ||
                   std::strcmp(name, "software") == 0) {
            inEntry_ = false;
        }
        --depth_;
    }

    void textOf(const char* s, int length) {
        noteEvent();
        if (!headerName_) return;
        if (headerText_.size() + static_cast<std::size_t>(length) > DatCatalog::kMaxToken) {
            refuse("its set name is longer than 1 MiB");
            return;
        }
        headerText_.append(s, static_cast<std::size_t>(length));
    }

    DatCatalog& into_;
    XML_Parser parser_;
    std::string refused_;
    Kind kind_ = Kind::None;
    int depth_ = 0;
    bool inHeader_ = false, headerName_ = false, inEntry_ = false;
    std::string headerText_;
    std::uint32_t set_, entry_ = 0;
    std::size_t romsBefore_;  // the files of the DATs loaded before this one
    std::uint64_t lastEvent_ = 0;
};

bool DatCatalog::romOf(const char* size, const char* crc, const char* md5, const char* sha1, const char* status,
                       Rom& r) {
    if (size == nullptr) return false;
    char* end = nullptr;
    errno = 0;
    // Decimal, or hexadecimal after 0x: a leading 0 is no octal mark
    // ("01046544" is 1046544 bytes, as DAT tools mean it).
    const bool hex = size[0] == '0' && (size[1] == 'x' || size[1] == 'X');
    const unsigned long long bytes = std::strtoull(hex ? size + 2 : size, &end, hex ? 16 : 10);
    if (errno != 0 || end == size + (hex ? 2 : 0) || *end != '\0' || size[0] == '-' || size[0] == '+') return false;
    r = Rom{};
    r.size = bytes;
    std::uint8_t crcBytes[4];
    r.hasCrc = crc != nullptr && hexBytes(crc, crcBytes, 4);
    if (r.hasCrc) {
        r.crc32 = std::uint32_t{crcBytes[0]} << 24 | std::uint32_t{crcBytes[1]} << 16 |
                  std::uint32_t{crcBytes[2]} << 8 | crcBytes[3];
    }
    r.hasMd5 = md5 != nullptr && hexBytes(md5, r.md5.data(), r.md5.size());
    r.hasSha1 = sha1 != nullptr && hexBytes(sha1, r.sha1.data(), r.sha1.size());
    r.badDump = status != nullptr && std::strcmp(status, "baddump") == 0;
    return r.hasCrc || r.hasMd5 || r.hasSha1;
}

const char* DatCatalog::malformedDigest(const char* crc, const char* md5, const char* sha1) {
    std::uint8_t digest[20];
    const auto bad = [&digest](const char* text, std::size_t bytes) {
        return text != nullptr && *text != '\0' && !hexBytes(text, digest, bytes);
    };
    if (bad(crc, 4)) return "CRC32";
    if (bad(md5, 16)) return "MD5";
    if (bad(sha1, 20)) return "SHA-1";
    return nullptr;
}

void DatCatalog::leaveOut(const char* name, const char* digest) {
    if (leftOut_++ == 0) firstLeftOut_ = std::string(name != nullptr ? name : "") + " (its " + digest + ")";
}

std::uint32_t DatCatalog::keep(const char* s) {
    const auto at = static_cast<std::uint32_t>(texts_.size());
    texts_.append(s);
    texts_.push_back('\0');
    return at;
}

bool DatCatalog::add(Rom r, std::uint32_t set, std::uint32_t entry, const char* name, std::size_t romsBefore) {
    if (roms_.size() - romsBefore >= kMaxRoms) return false;
    r.set = set;
    r.entry = entry;
    r.name = keep(name);
    roms_.push_back(r);
    return true;
}

Status DatCatalog::load(const char* path) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openForReading(path), std::fclose);
    if (file == nullptr) return Status::ofSystem(errno);
    Status loaded = load(file.get(), path);
    loadSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return loaded;
}

Status DatCatalog::load(std::FILE* stream, const std::string& path) {
    const std::size_t romsBefore = roms_.size(), textsBefore = texts_.size();
    leftOut_ = 0;
    firstLeftOut_.clear();
    const auto undo = [&](Status why) {
        roms_.resize(romsBefore);
        texts_.resize(textsBefore);
        return why;
    };
    ShiftJisCharacters shiftJis;  // outlives the parser, which asks it
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
    if (parser == nullptr) return undo(Status::ofSystem(ENOMEM));
    try {
        if (texts_.empty()) texts_.push_back('\0');  // the empty text, at 0
        // A DAT that names no set is named by its file.
        const std::string whole = path;
        const std::size_t slash = whole.find_last_of("/\\");
        const auto set = static_cast<std::uint32_t>(texts_.size());
        texts_.append(slash == std::string::npos ? whole : whole.substr(slash + 1));
        texts_.push_back('\0');
        DatParser walk(*this, parser.get(), set);
        XML_SetUserData(parser.get(), &walk);
        XML_SetElementHandler(parser.get(), DatParser::start, DatParser::end);
        XML_SetCharacterDataHandler(parser.get(), DatParser::text);
        XML_SetEntityDeclHandler(parser.get(), DatParser::entity);
        XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetUnknownEncodingHandler(parser.get(), unknownEncoding, &shiftJis);
        std::vector<char> piece(65536);
        std::uint64_t fed = 0;
        std::size_t got = std::fread(piece.data(), 1, piece.size(), stream);
        // A DAT that is no XML is ClrMamePro's text.
        if (std::ferror(stream) == 0 && !beginsAsXml(piece.data(), got)) {
            if (Status read = readClrMamePro(*this, stream, piece.data(), got, set); !read)
                return undo(std::move(read));
            loaded_.push_back({path, roms_.size() - romsBefore, leftOut_, firstLeftOut_});
            return Status();
        }
        for (bool first = true;; first = false) {
            if (!first) got = std::fread(piece.data(), 1, piece.size(), stream);
            if (std::ferror(stream) != 0) return undo(Status::ofSystem(errno, "read error"));
            fed += got;
            if (fed > kMaxBytes) return undo(Status::failed("refused: it is longer than 1 GiB"));
            const bool last = got < piece.size();
            if (XML_Parse(parser.get(), piece.data(), static_cast<int>(got), last ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                const unsigned long line = XML_GetCurrentLineNumber(parser.get());
                if (!walk.refused().empty())
                    return undo(Status::failed("refused: " + walk.refused() + " (line " + std::to_string(line) + ")"));
                return undo(Status::failed(std::string("not well-formed XML: ") +
                                           XML_ErrorString(XML_GetErrorCode(parser.get())) + " (line " +
                                           std::to_string(line) + ")"));
            }
            // Expat keeps a token it has not finished: a name, attribute or
            // text that goes on and on is refused before it takes memory.
            if (fed - walk.lastEvent() > kMaxToken + piece.size()) {
                return undo(Status::failed("refused: it holds a name, attribute or text longer than 1 MiB"));
            }
            if (last) break;
        }
        if (!walk.sawRoot()) return undo(Status::failed("not a DAT: no element in it"));
        loaded_.push_back({path, roms_.size() - romsBefore, leftOut_, firstLeftOut_});
    } catch (const std::bad_alloc&) {
        return undo(Status::ofSystem(ENOMEM));
    }
    return Status();
}

namespace {

// The strongest hash a file has, as bytes: what it is matched by.
std::pair<const std::uint8_t*, std::size_t> strongest(const DatCatalog::Rom& r, std::uint8_t (&crc)[4]) {
    if (r.hasSha1) return {r.sha1.data(), r.sha1.size()};
    if (r.hasMd5) return {r.md5.data(), r.md5.size()};
    for (int i = 0; i < 4; ++i) crc[i] = static_cast<std::uint8_t>(r.crc32 >> (24 - 8 * i));
    return {crc, sizeof crc};
}

int compareBytes(std::pair<const std::uint8_t*, std::size_t> a, std::pair<const std::uint8_t*, std::size_t> b) {
    return std::memcmp(a.first, b.first, std::min(a.second, b.second));
}

const char* byName(const DatCatalog::Rom& r) { return r.hasSha1 ? "SHA-1" : r.hasMd5 ? "MD5" : "CRC32"; }

// The first eight bytes of `bytes` (zeros past its end) as a number that
// orders as the bytes do.
std::uint64_t leadOf(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t lead = 0;
    for (std::size_t i = 0; i < 8; ++i) lead = lead << 8 | (i < count ? bytes[i] : 0);
    return lead;
}

}  // namespace

// Each list is sorted on keys laid out side by side, whose lead bytes settle
// nearly every comparison, rather than through the scattered texts and hashes:
// a DAT of half a million files is indexed in a fraction of its parse.
void DatCatalog::index() {
    struct Key {
        std::uint64_t size, lead;
        std::uint32_t rom;
    };
    std::vector<Key> keys;
    keys.reserve(roms_.size());
    // On equal keys the whole hash, or name, decides; then the order of the DATs.
    const auto sortBy = [&](auto leadBytes, auto compare) {
        keys.clear();
        for (std::size_t i = 0; i < roms_.size(); ++i) {
            std::uint8_t crc[4];
            const auto bytes = leadBytes(roms_[i], crc);
            keys.push_back({roms_[i].size, leadOf(bytes.first, bytes.second), static_cast<std::uint32_t>(i)});
        }
        std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            if (a.size != b.size) return a.size < b.size;
            if (a.lead != b.lead) return a.lead < b.lead;
            const int order = compare(roms_[a.rom], roms_[b.rom]);
            return order != 0 ? order < 0 : a.rom < b.rom;
        });
    };
    sortBy([](const Rom& r, std::uint8_t(&crc)[4]) { return strongest(r, crc); },
           [](const Rom& a, const Rom& b) {
               std::uint8_t ca[4], cb[4];
               return compareBytes(strongest(a, ca), strongest(b, cb));
           });
    bySha1_.clear();
    byMd5_.clear();
    byCrc_.clear();
    for (const Key& k : keys) {
        const Rom& r = roms_[k.rom];
        (r.hasSha1 ? bySha1_ : r.hasMd5 ? byMd5_ : byCrc_).push_back(k.rom);
    }
    const char* texts = texts_.c_str();
    sortBy(
        [texts](const Rom& r, std::uint8_t(&)[4]) {
            const char* name = texts + r.name;
            return std::make_pair(reinterpret_cast<const std::uint8_t*>(name), std::strlen(name));
        },
        [texts](const Rom& a, const Rom& b) { return std::strcmp(texts + a.name, texts + b.name); });
    byName_.clear();
    byName_.reserve(keys.size());
    hashesBySize_.clear();
    for (const Key& k : keys) {
        const Rom& r = roms_[k.rom];
        byName_.push_back(k.rom);
        if (hashesBySize_.empty() || hashesBySize_.back().first != r.size) hashesBySize_.push_back({r.size, 0});
        hashesBySize_.back().second |= r.hasSha1 ? kSha1 : r.hasMd5 ? kMd5 : kCrc32;
    }
}

unsigned DatCatalog::hashesFor(std::uint64_t size) const {
    const auto at = std::lower_bound(hashesBySize_.begin(), hashesBySize_.end(), std::make_pair(size, 0u));
    return at != hashesBySize_.end() && at->first == size ? at->second : 0;
}

void DatCatalog::match(const Fingerprint& f, const std::string& name, std::vector<Match>& matches,
                       std::vector<Match>& sameSize) const {
    if (!f.taken || !f.whole) return;
    std::vector<std::uint32_t> found;
    const std::uint8_t crc[4] = {static_cast<std::uint8_t>(f.crc32 >> 24), static_cast<std::uint8_t>(f.crc32 >> 16),
                                 static_cast<std::uint8_t>(f.crc32 >> 8), static_cast<std::uint8_t>(f.crc32)};
    struct List {
        unsigned hash;
        const std::vector<std::uint32_t>* list;
        std::pair<const std::uint8_t*, std::size_t> bytes;
    };
    const List lists[] = {{kSha1, &bySha1_, {f.sha1.data(), f.sha1.size()}},
                          {kMd5, &byMd5_, {f.md5.data(), f.md5.size()}},
                          {kCrc32, &byCrc_, {crc, sizeof crc}}};
    for (const List& l : lists) {
        if ((f.hashes & l.hash) == 0) continue;
        // The files of its size and hash: a run of the list.
        const auto before = [&](std::uint32_t i) {
            const Rom& r = roms_[i];
            if (r.size != f.size) return r.size < f.size;
            std::uint8_t own[4];
            return compareBytes(strongest(r, own), l.bytes) < 0;
        };
        for (auto at = std::partition_point(l.list->begin(), l.list->end(), before); at != l.list->end(); ++at) {
            const Rom& r = roms_[*at];
            std::uint8_t own[4];
            if (r.size != f.size || compareBytes(strongest(r, own), l.bytes) != 0) break;
            found.push_back(*at);
        }
    }
    std::sort(found.begin(), found.end());  // in the order of the DATs
    for (const std::uint32_t i : found) matches.push_back(named(roms_[i], byName(roms_[i])));
    if (name.empty()) return;
    // The files of its name and size that it does not match.
    const auto before = [&](std::uint32_t i) {
        const Rom& r = roms_[i];
        return r.size != f.size ? r.size < f.size : std::strcmp(texts_.c_str() + r.name, name.c_str()) < 0;
    };
    for (auto at = std::partition_point(byName_.begin(), byName_.end(), before);
         at != byName_.end() && roms_[*at].size == f.size && name == texts_.c_str() + roms_[*at].name; ++at) {
        if (!std::binary_search(found.begin(), found.end(), *at))
            sameSize.push_back(named(roms_[*at], byName(roms_[*at])));
    }
}
