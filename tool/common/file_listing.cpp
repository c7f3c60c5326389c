/*
 * Turns a file system listing and its files into one-line texts for a report. Each text is put
 * together from left to right, and a part that does not apply is left out.
 */
#include "tool/common/file_listing.h"

#include <cstdio>

namespace {

// The mask holds the value to four digits, so the text and its terminator take 7 of the 8 bytes.
std::string hex16(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
    return text;
}

}  // namespace

std::string fileSystemText(const FileSystemListing& listing) {
    if (listing.system.empty()) return "unknown (no system's checks hold)";
    const long files = listing.liveFiles(), bad = listing.filesNotWhole();
    return listing.system + " (" + listing.variant + ", " + listing.geometry.text() +
           (listing.forced ? ", as told" : "") + "): " + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
           std::to_string(bad) + " not whole";
}

std::string fileText(const DiskFile& f) {
    std::string text = (f.deleted ? "deleted \"" : "\"") + f.path + (f.folder ? "/\" " : "\" ") + f.type;
    if (!f.attributes.empty()) text += ", " + f.attributes;
    if (!f.folder) text += ", " + std::to_string(f.size) + (f.size == 1 ? " byte" : " bytes");
    if (f.hasAddresses) text += ", load " + hex16(f.load);
    if (f.hasEnd) text += ", end " + hex16(f.end);
    // The exec address is shown only where there is no end address.
    if (f.hasAddresses && !f.hasEnd) text += ", exec " + hex16(f.exec);
    if (f.firstCluster >= 0) text += ", cluster " + std::to_string(f.firstCluster);
    if (f.deleted) return text;
    // A folder is mentioned only when it is not whole; deleted files have already returned, with
    // no state given.
    if (!f.folder || !f.whole()) text += f.whole() ? ": whole" : ": not whole, " + damageText(f);
    if (f.deletedMarks > 0) {
        text += "; " + std::to_string(f.deletedMarks) + (f.deletedMarks == 1 ? " sector" : " sectors") +
                " under a deleted data mark";
    }
    return text;
}
