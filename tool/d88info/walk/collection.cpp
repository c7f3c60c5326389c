/*
 * Turns one path into a series of Found entries for a sink. walkPath() chooses between a folder
 * and a single file; folder() calls itself for subfolders and hands the rest to file(), which
 * settles whether a file is an image, an archive to walk or something to skip. What these report
 * passes through Counting, so that walkPath() can tell afterwards whether a folder gave anything.
 * A false from the sink comes back through the return values and ends the walk.
 */
#include "tool/d88info/walk/collection.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "d88/d88_layout.h"
#include "platform/platform_file.h"
#include "tool/d88info/walk/archive_walk.h"
#include "tool/d88info/walk/image_probe.h"

namespace {

namespace fs = std::filesystem;

// The first bytes of a file, for the probe.
bool firstBytes(const std::string& path, std::uint8_t* bytes, std::size_t& count) {
    std::FILE* stream = openForReading(path.c_str());
    if (stream == nullptr) return false;
    bool failed = false;
    // `count` goes in as the room in `bytes` and comes out as what was read, so a short file gives
    // a smaller count, which the probe refuses.
    count = readAt(stream, 0, bytes, count, failed);
    std::fclose(stream);
    return !failed;
}

class FolderWalk {
public:
    FolderWalk(FoundSink& sink, const FileIdentity* notWalked, int archiveReaders)
        : sink_(sink), notWalked_(notWalked), archiveReaders_(archiveReaders) {}

    bool folder(const fs::path& dir, const SourceChain& chain) {
        std::error_code error;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            // The count runs over all folders of the walk, not this one alone, and bounds the
            // memory `entries` can take.
            if (++entries_ > kMaxFolderEntries) {
                return unreadable(chain, "more than 10,000,000 entries in its folders: the rest is not read");
            }
            entries.push_back(*it);
        }
        // A listing that breaks off midway is reported once for the folder, and the entries
        // gathered so far are not walked.
        if (error) return unreadable(chain, error.message());
        // The system lists a folder in no promised order; sorting by name makes two walks of the
        // same folder report alike.
        std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
            return a.path().filename().u8string() < b.path().filename().u8string();
        });
        for (const fs::directory_entry& entry : entries) {
            SourceChain inner = chain;
            const std::string name = entry.path().filename().u8string();
            // A folder adds no part to the chain: its last part grows instead, so entry "b" of "a"
            // becomes "a/b".
            inner.back() = sourcePart(chain.back().bytes + "/" + name, false);
            // This looks at the link itself, so further down is_directory(link) holds for real
            // folders only, and a loop of links cannot trap the recursion.
            const fs::file_status link = entry.symlink_status(error);
            // An entry the system cannot say anything of (a name too long
            // for it, a race with its removal) is said, never dropped.
            if (error) {
                if (!unreadable(inner, error.message())) return false;
                continue;
            }
            // status() follows the link. One that leads nowhere is neither a folder nor a regular
            // file, and ends as skipped below.
            if (fs::is_symlink(link) && fs::is_directory(entry.status(error))) {
                if (!skipped(inner)) return false;  // a link to a folder is not followed
                continue;
            }
            if (fs::is_directory(link)) {
                // Compared by identity, so another spelling of the path still matches. The folder
                // is passed over without a Found; the folder the walk starts from is not compared.
                if (notWalked_ != nullptr &&
                    statusOfName(entry.path().u8string().c_str(), false).file.identity.sameFileAs(*notWalked_)) {
                    continue;
                }
                if (!folder(entry.path(), inner)) return false;
                continue;
            }
            if (!fs::is_regular_file(entry.status(error))) {
                if (!skipped(inner)) return false;
                continue;
            }
            if (!file(entry.path().u8string(), inner, false)) return false;
        }
        return true;
    }

    // A file of a folder, or (`named`) one given by name.
    bool file(const std::string& path, const SourceChain& chain, bool named) {
        const std::string name = fs::u8path(path).filename().u8string();
        // The name decides first: a file with an image's name is never tried as an archive,
        // whatever its bytes are.
        if (hasImageName(name)) return image(path, chain);
        bool goOn = true;
        // True means the file was dealt with as an archive, not that the walk goes on; that answer
        // is in goOn.
        if (walkArchiveFile(path, chain, sink_, goOn, archiveReaders_)) return goOn;
        // A file given by name is an image even where its name and bytes say otherwise, so the
        // sink gets to judge it rather than see it skipped.
        if (named) return image(path, chain);
        std::uint8_t head[kDiskHeaderSize];
        std::size_t count = sizeof head;
        if (firstBytes(path, head, count) && looksLikeDiskHeader(head, count)) return image(path, chain);
        return skipped(chain);
    }

private:
    bool image(const std::string& path, const SourceChain& chain) {
        Found found;
        found.kind = Found::Kind::ImageFile;
        found.source = chain;
        found.path = path;
        return sink_.found(std::move(found));
    }
    bool skipped(const SourceChain& chain) {
        Found found;
        // The kind is left at its default, Skipped.
        found.source = chain;
        return sink_.found(std::move(found));
    }
    bool unreadable(const SourceChain& chain, const std::string& reason) {
        Found found;
        found.kind = Found::Kind::Unreadable;
        found.source = chain;
        found.reason = reason;
        // Returns the sink's answer, so something unreadable does not by itself end the walk.
        return sink_.found(std::move(found));
    }

    FoundSink& sink_;
    const FileIdentity* notWalked_;
    int archiveReaders_;
    long entries_ = 0;
};

}  // namespace

namespace {

// Counts what a walk finds, on its way to the sink.
class Counting : public FoundSink {
public:
    explicit Counting(FoundSink& sink) : sink_(sink) {}
    bool found(Found&& entry) override {
        // Skipped and unreadable entries count too: a folder holding just a text file is not
        // reported as empty.
        ++found_;
        return sink_.found(std::move(entry));
    }
    long count() const { return found_; }

private:
    FoundSink& sink_;
    long found_ = 0;
};

}  // namespace

void walkPath(const std::string& path, FoundSink& sink, const FileIdentity* notWalked, int archiveReaders) {
    // The chain starts with one part, which folder() needs, as it rewrites the last one.
    const SourceChain chain{sourcePart(path, false)};
    Counting counting(sink);
    FolderWalk walk(counting, notWalked, archiveReaders);
    const NameStatus status = statusOfName(path.c_str(), true);
    if (status.exists && status.file.directory) {
        // A folder with nothing in it is said: nothing checked is no silent
        // success.
        if (walk.folder(fs::u8path(path), chain) && counting.count() == 0) {
            Found nothing;
            nothing.kind = Found::Kind::Nothing;
            nothing.source = chain;
            nothing.reason = "a folder with no file in it: nothing to check";
            sink.found(std::move(nothing));
        }
    } else {
        // A path that does not exist comes here too, and goes on as a named file.
        walk.file(path, chain, true);
    }
}
