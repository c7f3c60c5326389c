#ifndef TOOL_D88CUT_SAFE_NAME_H
#define TOOL_D88CUT_SAFE_NAME_H

#include <set>
#include <string>

// A file name a disk gives, made one that Linux and Windows both take as a
// plain name in a folder, the same on both: no '/' or '\', no control
// character or one of <>:"|?*, nothing that is all dots, no trailing dot or
// space, no reserved device name (CON, NUL, COM1, ...), at most 255 bytes
// and never empty. Each byte that cannot stand becomes '_'.
std::string safeFileName(const std::string& name);

// The names given in one folder, letters' case not told apart (as Windows
// and FAT do not): a second file that would get a name already given gets
// one of its own, NAME~2.EXT, NAME~3.EXT...
class FolderNames {
public:
    // The name `wanted` is written as; `clashed` says whether it had to change.
    std::string take(const std::string& wanted, bool& clashed);

private:
    std::set<std::string> given_;  // folded
};

#endif
