/*
 * protect() lists once which catalogue names in the current directory are the image, and isImage()
 * then only compares strings. Where that list is incomplete, isImage() asks the file system about
 * each name instead. The image path is kept as a pointer, so its string must outlive the guard's
 * use.
 */
#include "image_alias_guard.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "catalogue.h"

namespace {

bool sameFile(const std::filesystem::path& a, const char* b) {
    std::error_code error;
    // An error, such as a name that does not exist, counts as not the same file.
    return std::filesystem::equivalent(a, b, error) && !error;
}

bool isCatalogueName(const std::string& name) {
    for (const DiskCatalogue& disk : kKnownDisks) {
        CatalogueFile file;
        for (int i = 0; catalogueFile(disk, i, file); ++i) {
            if (name == file.name) return true;
        }
    }
    return false;
}

}  // namespace

void ImageAliasGuard::protect(const char* imagePath) {
    imagePath_ = imagePath;
    aliasCount_ = 0;
    // The error_code forms throughout: a directory that cannot be listed to the
    // end leaves the guard asking per name instead.
    std::error_code error;
    std::filesystem::directory_iterator entry(".", error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The name test comes first, so unrelated files cost no file system query.
        if (!isCatalogueName(name) || !sameFile(entry->path(), imagePath)) continue;
        if (aliasCount_ == kMaxAliases) {
            listed_ = false;  // more than the table holds: ask per name instead
            return;
        }
        std::snprintf(aliases_[aliasCount_++], kNameCapacity, "%s", name.c_str());
    }
    listed_ = !error;
}

bool ImageAliasGuard::isImage(const char* name) const {
    // Until protect() has run, no name is the image.
    if (imagePath_ == nullptr) return false;
    if (!listed_) return sameFile(name, imagePath_);
    for (int i = 0; i < aliasCount_; ++i) {
        if (std::strcmp(aliases_[i], name) == 0) return true;
    }
    return false;
}
