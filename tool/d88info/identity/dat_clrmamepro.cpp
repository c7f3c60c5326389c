#include "tool/d88info/identity/dat_clrmamepro.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "tool/common/escaped_bytes.h"

namespace {

// The words, texts and parentheses of the DAT, read from the stream in pieces.
class Tokens {
public:
    enum class Kind { Open, Close, Word, End, Failed };

    Tokens(std::FILE* stream, const char* first, std::size_t count)
        : stream_(stream), piece_(first, first + count), fed_(count) {
        if (count >= 3 && std::memcmp(first, "\xEF\xBB\xBF", 3) == 0) at_ = 3;  // a byte-order mark
    }

    Kind next(std::string& text) {
        int c = skipBlanks();
        if (c < 0) return failed_ ? Kind::Failed : Kind::End;
        if (c == '(') return Kind::Open;
        if (c == ')') return Kind::Close;
        text.clear();
        const bool quoted = c == '"';
        if (!quoted) text.push_back(static_cast<char>(c));
        for (;;) {
            c = peek();
            if (c < 0) {
                if (failed_) return Kind::Failed;
                if (quoted) return fail("a quoted text goes on to the end of the file");
                return Kind::Word;
            }
            if (quoted) {
                take();
                if (c == '"') return Kind::Word;
                if (c == '\n') ++line_;
                // A quote or a backslash inside a quoted text is written
                // after a backslash, as the DAT tools write it.
                if (c == '\\') {
                    const int escaped = peek();
                    if (escaped == '"' || escaped == '\\') {
                        take();
                        c = escaped;
                    }
                }
            } else {
                if (c == '(' || c == ')' || c == '"' || isBlank(c)) return Kind::Word;
                take();
            }
            // A NUL would end the name where it is kept, and no text holds one
            // (a file of UTF-16 is no ClrMamePro DAT).
            if (c == 0) return fail("it holds a NUL byte, which no text of a DAT does");
            text.push_back(static_cast<char>(c));
            if (text.size() > DatCatalog::kMaxToken) return fail("it holds a name or text longer than 1 MiB");
        }
    }

    unsigned long line() const { return line_; }
    const std::string& why() const { return why_; }
    Kind fail(const std::string& why) {
        if (why_.empty()) why_ = why;
        failed_ = true;
        return Kind::Failed;
    }

private:
    static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

    int peek() {
        if (at_ == piece_.size() && !refill()) return -1;
        return static_cast<unsigned char>(piece_[at_]);
    }
    void take() { ++at_; }
    int skipBlanks() {
        for (;;) {
            const int c = peek();
            if (c < 0) return c;
            take();
            if (c == '\n') ++line_;
            if (!isBlank(c)) return c;
        }
    }
    bool refill() {
        if (failed_ || std::feof(stream_) != 0) return false;
        piece_.resize(65536);
        const std::size_t got = std::fread(piece_.data(), 1, piece_.size(), stream_);
        if (std::ferror(stream_) != 0) {
            fail(std::string("read error: ") + std::strerror(errno));
            return false;
        }
        piece_.resize(got);
        at_ = 0;
        fed_ += got;
        if (fed_ > DatCatalog::kMaxBytes) {
            fail("it is longer than 1 GiB");
            return false;
        }
        return got > 0;
    }

    std::FILE* stream_;
    std::vector<char> piece_;
    std::size_t at_ = 0;
    std::uint64_t fed_ = 0;
    unsigned long line_ = 1;
    bool failed_ = false;
    std::string why_;
};

class Reader {
public:
    Reader(DatCatalog& into, Tokens& tokens, std::uint32_t set)
        : into_(into), tokens_(tokens), set_(set), romsBefore_(into.size()) {}

    // The blocks to the end (a DAT that is no XML begins with a word, so
    // there is one at least).
    bool read() {
        std::string word;
        for (;;) {
            const Tokens::Kind kind = tokens_.next(word);
            if (kind == Tokens::Kind::End) return true;
            if (kind != Tokens::Kind::Word) return wrong("a block's name was looked for");
            const std::string name = word;
            if (tokens_.next(word) != Tokens::Kind::Open) {
                return wrong("'(' was looked for after \"" + escapedBytes(name.substr(0, 64)) + "\"");
            }
            if (!block(name, 1)) return false;
        }
    }

private:
    // The items of the block called `kind`, its '(' read; to its ')'.
    bool block(const std::string& kind, int depth) {
        if (depth > DatCatalog::kMaxDepth) return refuse("it nests blocks deeper than 64");
        const bool header = depth == 1 && kind == "clrmamepro";
        const bool entry = depth == 1 && (kind == "game" || kind == "machine" || kind == "resource");
        const bool rom = depth == 2 && kind == "rom" && inEntry_;
        if (entry) {
            inEntry_ = true;
            named_ = false;
            entry_ = into_.keep("");
        }
        std::map<std::string, std::string> fields;  // of a rom: those it is matched by
        std::string key, value;
        for (;;) {
            Tokens::Kind kind2 = tokens_.next(key);
            if (kind2 == Tokens::Kind::Close) break;
            if (kind2 != Tokens::Kind::Word) return wrong("an item or ')' was looked for");
            kind2 = tokens_.next(value);
            if (kind2 == Tokens::Kind::Open) {
                if (!block(key, depth + 1)) return false;
                continue;
            }
            if (kind2 != Tokens::Kind::Word) {
                return wrong("the value of \"" + escapedBytes(key.substr(0, 64)) + "\" was looked for");
            }
            if (header && key == "name") set_ = into_.keep(value.c_str());
            if (entry && key == "name") {
                entry_ = into_.keep(value.c_str());
                named_ = true;
                if (!addPending()) return false;
            }
            if (rom && isRomKey(key)) fields[key == "crc32" ? "crc" : key] = value;
        }
        if (entry) {
            inEntry_ = false;
            if (!addPending()) return false;
        }
        if (rom) {
            // A rom before its entry's name waits for it (a few at most: past
            // kMaxPending they go in under no name).
            if (named_) return addRom(fields);
            pending_.push_back(std::move(fields));
            if (pending_.size() >= kMaxPending) return addPending();
        }
        return true;
    }

    static constexpr std::size_t kMaxPending = 4096;
    bool addPending() {
        for (const auto& roms : pending_) {
            if (!addRom(roms)) return false;
        }
        pending_.clear();
        return true;
    }

    // The keys a rom is matched by; "crc32" is another spelling of "crc".
    static bool isRomKey(const std::string& key) {
        return key == "name" || key == "size" || key == "crc" || key == "crc32" || key == "md5" || key == "sha1" ||
               key == "status" || key == "flags";
    }

    bool addRom(const std::map<std::string, std::string>& fields) {
        const auto field = [&fields](const char* key) -> const char* {
            const auto found = fields.find(key);
            return found == fields.end() ? nullptr : found->second.c_str();
        };
        DatCatalog::Rom r{};
        const char* name = field("name");
        // ClrMamePro's own files (and MAME's listinfo) say a bad dump as
        // "flags baddump"; others as "status baddump".
        const char* status = field("status") != nullptr ? field("status") : field("flags");
        if (const char* bad = DatCatalog::malformedDigest(field("crc"), field("md5"), field("sha1"))) {
            into_.leaveOut(name, bad);
            return true;
        }
        if (name == nullptr ||
            !DatCatalog::romOf(field("size"), field("crc"), field("md5"), field("sha1"), status, r)) {
            return true;  // a file not dumped, or of no size: nothing to match
        }
        if (!into_.add(r, set_, entry_, name, romsBefore_)) return refuse("it names more than 16,777,216 files");
        return true;
    }

    bool wrong(const std::string& what) {
        if (!tokens_.why().empty()) return refuse(tokens_.why());
        error_ =
            "not a DAT (neither XML nor ClrMamePro's text): " + what + " (line " + std::to_string(tokens_.line()) + ")";
        return false;
    }
    bool refuse(const std::string& why) {
        error_ = "refused: " + why + " (line " + std::to_string(tokens_.line()) + ")";
        return false;
    }

public:
    std::string error_;

private:
    DatCatalog& into_;
    Tokens& tokens_;
    std::uint32_t set_, entry_ = 0;
    std::size_t romsBefore_;
    bool inEntry_ = false;
    bool named_ = false;                                       // the entry being read has its name
    std::vector<std::map<std::string, std::string>> pending_;  // the roms of the entry being read
};

}  // namespace

Status readClrMamePro(DatCatalog& into, std::FILE* stream, const char* first, std::size_t firstCount,
                      std::uint32_t set) {
    Tokens tokens(stream, first, firstCount);
    Reader reader(into, tokens, set);
    return reader.read() ? Status() : Status::failed(reader.error_);
}
