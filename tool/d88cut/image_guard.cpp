#include "tool/d88cut/image_guard.h"

#include <cstring>

#include "platform/output_platform.h"

namespace {

bool isSeparator(char c) {
    // Windows takes both; a backslash in a POSIX name is rare enough that
    // taking it as one only makes the name check look at fewer images.
    return c == '/' || c == '\\';
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const char* baseNameOf(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (isSeparator(*p)) base = p + 1;
    }
    return base;
}

bool sameIgnoringAsciiCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (foldAscii(*a) != foldAscii(*b)) return false;
    }
    return *a == *b;
}

ImageGuard::ImageGuard(const char* path, const FileStatus& opened) : image_(opened), baseName_(baseNameOf(path)) {
    const std::string directory(path, static_cast<std::size_t>(baseNameOf(path) - path));
    if (directory.empty()) {
        inCurrentDirectory_ = true;
    } else {
        const NameStatus there = statusOfName(directory.c_str(), true);
        const NameStatus here = statusOfName(".", true);
        inCurrentDirectory_ = there.exists && here.exists && there.file.identity.sameFileAs(here.file.identity);
        // Where each spelling of a folder has an identity of its own (FAT
        // through FUSE without use_ino), what the two names resolve to tells:
        // the same path, letters folded as such a file system folds them.
        std::string therePath, herePath;
        if (!inCurrentDirectory_ && canonicalPath(directory.c_str(), therePath) && canonicalPath(".", herePath)) {
            inCurrentDirectory_ = sameIgnoringAsciiCase(therePath.c_str(), herePath.c_str());
        }
    }
}

bool ImageGuard::isImage(const char* outputName) const {
    const NameStatus itself = statusOfName(outputName, false);
    if (!itself.exists) return false;
    if (itself.file.identity.sameFileAs(image_.identity)) return true;
    if (itself.link) {
        const NameStatus target = statusOfName(outputName, true);
        if (target.exists && target.file.identity.sameFileAs(image_.identity)) return true;
    }
    return image_.regular && inCurrentDirectory_ && itself.file.regular &&
           sameIgnoringAsciiCase(outputName, baseName_.c_str()) && itself.file.size == image_.size &&
           itself.file.modified == image_.modified;
}
