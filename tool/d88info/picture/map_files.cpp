#include "tool/d88info/picture/map_files.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/output_platform.h"
#include "tool/d88info/info_limits.h"
#include "tool/d88info/text/text_forms.h"

namespace {

constexpr int kTemporaryAttempts = 100;

// Keeps what is safe in a file name on every system: ASCII letters and
// digits, a few marks, and whole UTF-8 characters; anything else is "_".
std::string safeName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            const std::string character = name.substr(i, length);
            // A character of the Unicode's format or control classes is no
            // more welcome than a control byte.
            if (length > 1 && character.size() == length && printableText(character)) {
                if (out.size() + length > kMaxPictureNameBytes) break;
                out += character;
                i += length;
            } else {
                // Not a whole character: each byte after the lead is looked at
                // on its own.
                if (out.size() == kMaxPictureNameBytes) break;
                out += '_';
                ++i;
            }
            continue;
        }
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || std::strchr("._-+()[] ", byte) != nullptr;
        if (out.size() == kMaxPictureNameBytes) break;
        out += kept && byte != '\0' ? static_cast<char>(byte) : '_';
        ++i;
    }
    // No hidden file, no "." or "..", and no name that Windows trims.
    if (out.empty() || out[0] == '.' || out[0] == ' ') out.insert(out.begin(), '_');
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.back() = '_';
    return out;
}

bool writeAll(int descriptor, const std::string& bytes) {
    const OutputCalls& calls = systemOutputCalls();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t written = calls.writeSome(
            descriptor, reinterpret_cast<const std::uint8_t*>(bytes.data()) + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Whether the file at `path` is a picture that d88info wrote: the one kind of
// file a picture may replace.
bool holdsPicture(const std::string& path) {
    static constexpr char kStart[] = "<svg xmlns='http://www.w3.org/2000/svg' width='";
    static constexpr char kClass[] = "class='disk-map'";
    std::FILE* stream = openForReading(path.c_str());
    if (stream == nullptr) return false;
    std::uint8_t head[256];
    bool failed = false;
    const std::size_t got = readAt(stream, 0, head, sizeof head, failed);
    std::fclose(stream);
    const std::string text(reinterpret_cast<const char*>(head), got);
    return !failed && text.compare(0, sizeof kStart - 1, kStart) == 0 && text.find(kClass) != std::string::npos;
}

std::uint64_t foldedHash(const std::string& stem) {
    std::string folded = stem;
    for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::hash<std::string>()(folded);
}

}  // namespace

std::string mapStem(const SourceChain& chain) {
    std::string joined;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // Its characters where it has them (a CP932 name decoded), so that
        // no byte of another encoding is kept as if it were UTF-8.
        std::string part = chain[i].text.empty() ? chain[i].bytes : chain[i].text;
        // A path's own way up and out: no part of a name.
        while (i == 0 && !part.empty() && (part[0] == '/' || part[0] == '\\' || part[0] == '.')) part.erase(0, 1);
        joined += (i == 0 ? "" : "__") + part;
    }
    std::string name = safeName(joined);
    if (name.size() >= kMaxPictureNameBytes) {
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(joined.data()), static_cast<uInt>(joined.size()));
        char tail[16];
        std::snprintf(tail, sizeof tail, "-%08lx", static_cast<unsigned long>(crc));
        name = name.substr(0, kMaxPictureNameBytes - 9);
        // Not in the middle of a character.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
        name += tail;
    }
    return name;
}

std::string mapFileName(const std::string& stem, int disk) { return stem + ".disk" + std::to_string(disk) + ".svg"; }

std::string MapFolder::reserve(const SourceChain& chain) {
    const std::string stem = mapStem(chain);
    std::string taken = stem;
    for (long n = 2; !stems_.insert(foldedHash(taken)).second; ++n) taken = stem + "-" + std::to_string(n);
    return taken;
}

void MapFolder::protect(const char* path) {
    const NameStatus status = statusOfName(path, true);
    if (status.exists && status.file.identity.known) protected_.push_back(status.file.identity);
}

Status MapFolder::write(const std::string& name, const std::string& bytes, const FileIdentity& imageFile) const {
    const std::lock_guard<std::mutex> one(writing_);
    const std::string target = folder_ + "/" + name;
    const NameStatus there = statusOfName(target.c_str(), false);
    // A link is replaced, never written through: what it leads to stays.
    if (there.exists && !there.link) {
        if (there.file.identity.sameFileAs(imageFile)) {
            return Status::failed(target + ": is the image itself; not replaced");
        }
        for (const FileIdentity& file : protected_) {
            if (there.file.identity.sameFileAs(file)) {
                return Status::failed(target + ": is a file this run was given; not replaced");
            }
        }
        // Only a regular file is opened to be looked at: a FIFO would wait.
        if (!there.file.regular || !holdsPicture(target)) {
            return Status::failed(target + ": is no picture of d88info; not replaced");
        }
    }
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && descriptor < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".d88info-%lu-%d", processNumber(), attempt);
        temporary = folder_ + "/." + name + suffix;
        descriptor = createTemporary(temporary.c_str());
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) return Status::ofSystem(errno, target);
    const bool written = writeAll(descriptor, bytes);
    const int writeError = errno;
    const bool closed = systemOutputCalls().close(descriptor);
    if (!written || !closed) {
        const Status failed = Status::ofSystem(written ? errno : writeError, target);
        removeTemporary(temporary.c_str());
        return failed;
    }
    if (!renameTemporary(temporary.c_str(), target.c_str())) {
        const Status failed = Status::ofSystem(errno, target);
        removeTemporary(temporary.c_str());
        return failed;
    }
    return Status();
}

Status MapFolder::make() {
    // Each folder of the path in turn, from the first, as mkdir -p makes them.
    for (std::size_t at = folder_.find_first_of("/\\", 1);; at = folder_.find_first_of("/\\", at + 1)) {
        const std::string part = folder_.substr(0, at);
        const NameStatus status = statusOfName(part.c_str(), true);
        if (!status.exists && !makeFolder(part.c_str()) && errno != EEXIST) return Status::ofSystem(errno, part);
        if (at == std::string::npos) break;
    }
    const NameStatus status = statusOfName(folder_.c_str(), true);
    if (status.exists && status.file.directory) {
        identity_ = status.file.identity;
        return Status();
    }
    return Status::failed(folder_ + ": not a folder");
}
