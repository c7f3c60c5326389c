/*
 * Names the pictures of an image's disks and stores them. mapName() turns a source chain into one
 * flat, cleaned file name, and writeMaps() writes each picture under a temporary name beside its
 * target and then renames it, so that nobody meets half a picture under the final name. The folder
 * has to exist by then, which makeMapFolder() sees to. Failures come back as text in `error`,
 * mostly made from errno, which has to be read before another call can change it.
 */
#include "tool/d88info/map_files.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/output_platform.h"
#include "tool/d88info/text_forms.h"

namespace {

constexpr std::size_t kMaxNameBytes = 100;
constexpr int kTemporaryAttempts = 100;

// Keeps what is safe in a file name on every system: ASCII letters and
// digits, a few marks, and whole UTF-8 characters; anything else is "_".
std::string safeName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x80) {
            // The lead byte tells the length: 0xE3 gives 3. A stray continuation byte, 0x80 to
            // 0xBF, gives 1 and ends as "_".
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            const std::string character = name.substr(i, length);
            // A character of the Unicode's format or control classes is no
            // more welcome than a control byte.
            if (length > 1 && character.size() == length && printableText(character)) {
                if (out.size() + length > kMaxNameBytes) break;
                out += character;
            } else {
                out += '_';
            }
            i += length;
            continue;
        }
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || std::strchr("._-+()[] ", byte) != nullptr;
        if (out.size() == kMaxNameBytes) break;
        // strchr() also finds the null that ends its list, so a zero byte counts as kept and has
        // to be turned into "_" here.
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
    // A call may take only part of the bytes, so the loop goes on from where it stopped; a call
    // that a signal interrupted is repeated.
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

// `bytes` at `target`, whole or not at all.
bool writeWhole(const std::string& folder, const std::string& name, const std::string& bytes,
                const FileIdentity& imageFile, std::string& error) {
    const std::string target = folder + "/" + name;
    // Asked before a temporary file exists, so a refusal leaves nothing behind.
    const NameStatus there = statusOfName(target.c_str(), false);
    if (there.exists && there.file.identity.sameFileAs(imageFile)) {
        error = target + ": is the image itself; not replaced";
        return false;
    }
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && descriptor < 0; ++attempt) {
        char suffix[48];
        // The process number keeps two runs apart and the attempt number steps past a name that is
        // taken, as in .x.svg.d88info-42-0; only EEXIST is worth another try. The file lies in the
        // target's folder because a rename cannot cross file systems.
        std::snprintf(suffix, sizeof suffix, ".d88info-%lu-%d", processNumber(), attempt);
        temporary = folder + "/." + name + suffix;
        descriptor = createTemporary(temporary.c_str());
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        error = target + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(descriptor, bytes);
    // Saved because close() can change errno. The close comes after a failed write too, to release
    // the descriptor, and its own result counts, since a write error may show up only then.
    const int writeError = errno;
    const bool closed = systemOutputCalls().close(descriptor);
    if (!written || !closed) {
        error = target + ": " + std::strerror(written ? errno : writeError);
        removeTemporary(temporary.c_str());
        return false;
    }
    if (!renameTemporary(temporary.c_str(), target.c_str())) {
        error = target + ": " + std::strerror(errno);
        removeTemporary(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string mapName(const SourceChain& chain, int disk) {
    std::string joined;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        std::string part = chain[i].bytes;
        // A path's own way up and out: no part of a name.
        while (i == 0 && !part.empty() && (part[0] == '/' || part[0] == '\\' || part[0] == '.')) part.erase(0, 1);
        // From ../a/b.zip and C.D88 comes a/b.zip__C.D88, and in the end, for disk 1,
        // a_b.zip__C.D88.disk1.svg.
        joined += (i == 0 ? "" : "__") + part;
    }
    std::string name = safeName(joined);
    if (name.size() >= kMaxNameBytes) {
        // Taken over the chain before cleaning, so that a difference which cleaning or cutting
        // removed can still show in the sum.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(joined.data()), static_cast<uInt>(joined.size()));
        char tail[16];
        std::snprintf(tail, sizeof tail, "-%08lx", static_cast<unsigned long>(crc));
        // The tail is 9 bytes, a dash and eight hex digits, so the name comes to 91 + 9 = 100 at
        // most.
        name = name.substr(0, kMaxNameBytes - 9);
        // Not in the middle of a character.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
        if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
        name += tail;
    }
    return name + ".disk" + std::to_string(disk) + ".svg";
}

bool writeMaps(const char* folder, const std::vector<DiskMap>& maps, const FileIdentity& imageFile,
               std::string& error) {
    // Stops at the first failure; the pictures already in place stay.
    for (const DiskMap& map : maps) {
        if (!writeWhole(folder, map.name, map.svg, imageFile, error)) return false;
    }
    return true;
}

bool makeMapFolder(const char* folder, std::string& error) {
    // A name that exists is not yet a failure, since it may be the folder wanted; its status tells
    // a folder from a file.
    if (makeFolder(folder) || errno == EEXIST) {
        const NameStatus status = statusOfName(folder, true);
        if (status.exists && status.file.directory) return true;
        error = std::string(folder) + ": not a folder";
        return false;
    }
    error = std::string(folder) + ": " + std::strerror(errno);
    return false;
}
