#ifndef TOOL_D88INFO_PICTURE_MAP_FILES_H
#define TOOL_D88INFO_PICTURE_MAP_FILES_H

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/platform_file.h"
#include "tool/d88info/status.h"
#include "tool/d88info/text/source_chain.h"

// The stem of the pictures of the image that `chain` reaches: its path and
// the names inside archives, joined by "__", each separator and any byte that
// a file name should not hold (a control, a mark of the shell) as "_":
// "games_set1.zip__GAME.d88". A stem that would pass 100 bytes is cut, and the
// CRC32 of the whole chain keeps it apart from others. Chains that still
// meet in one stem are told apart by MapFolder::reserve.
std::string mapStem(const SourceChain& chain);
// The picture of disk `disk` under `stem`: "STEM.diskN.svg".
std::string mapFileName(const std::string& stem, int disk);

// The folder the pictures of one run go into, and what no picture may replace.
class MapFolder {
public:
    explicit MapFolder(std::string folder) : folder_(std::move(folder)) {}

    // Makes the folder, and the folders above it, where they do not exist
    // yet; fails, with the reason, where it cannot be made or is not a folder.
    Status make();
    // The folder's own identity (once made): the walk of a collection does
    // not enter it.
    const FileIdentity& identity() const { return identity_; }
    // A file that the run was given or reads: no picture replaces it.
    void protect(const char* path);

    // A stem that no other image of this run has, in the order of the walk:
    // the chain's, or with "-2", "-3"... after it. Names that differ only in
    // the case of ASCII letters are one name here, as on Windows.
    std::string reserve(const SourceChain& chain);

    // Writes `svg` as the picture `name`, whole under a temporary name and
    // then put in place in one step, never through a link, never over
    // `imageFile` (the image it shows) or a file the run was given, and never
    // over a file that is no picture of d88info. Fails, with the reason,
    // where it could not be. Safe from several threads at once: one
    // picture is written at a time, so that a signal finds at most one
    // temporary file to remove.
    Status write(const std::string& name, const std::string& svg, const FileIdentity& imageFile) const;

private:
    std::string folder_;
    FileIdentity identity_;
    std::vector<FileIdentity> protected_;
    std::unordered_set<std::uint64_t> stems_;  // the hashes of the stems taken, case folded
    mutable std::mutex writing_;
};

#endif
