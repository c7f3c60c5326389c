#ifndef TOOL_IMAGE_ALIAS_GUARD_H
#define TOOL_IMAGE_ALIAS_GUARD_H

// Keeps the tool from truncating its own image: an output name in the current
// directory may be the image file itself, by name, by a symbolic link or as a
// second hard link.
class ImageAliasGuard {
public:
    // Looks once at the current directory for the catalogue's names that are the
    // image. A name that does not exist now can only become a file the tool
    // creates itself, so one look serves the whole run.
    void protect(const char* imagePath);
    bool isImage(const char* name) const;

private:
    static constexpr int kMaxAliases = 32;
    static constexpr int kNameCapacity = 16;

    const char* imagePath_ = nullptr;
    bool listed_ = false;  // false: the directory could not be listed; ask per name
    int aliasCount_ = 0;
    char aliases_[kMaxAliases][kNameCapacity] = {};
};

#endif
