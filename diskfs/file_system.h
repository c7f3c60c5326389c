#ifndef DISKFS_FILE_SYSTEM_H
#define DISKFS_FILE_SYSTEM_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diskfs/disk_sectors.h"
#include "diskfs/fs_anomaly.h"
#include "diskfs/geometry.h"

// One file (or folder) of a disk's file system, as its directory entry
// says and as the dump holds its sectors.
struct DiskFile {
    std::string rawName;  // the entry's name bytes, as stored (padding dropped)
    std::string name;     // the same as UTF-8 text, "NAME.EXT"
    int parent = -1;      // index of the folder it stands in, -1 for the root
    std::string path;     // folders and name as UTF-8, joined by '/'
    bool folder = false;
    bool deleted = false;    // a deleted entry (listed with --deleted only)
    std::string type;        // "BASIC", "machine", "ASCII", "data", "file", "folder"
    std::string attributes;  // the system's words, comma-separated; "" for none
    std::uint8_t attributeByte = 0;
    std::uint64_t size = 0;
    bool hasAddresses = false;
    std::uint16_t load = 0;
    std::uint16_t exec = 0;
    bool hasEnd = false;  // a machine-language file's end address, where the system stores one
    std::uint16_t end = 0;
    long firstCluster = -1;
    // The sectors that hold its bytes, in order, and how many of each the
    // file uses (the last one in part).
    struct Piece {
        SectorRef sector;
        std::uint16_t used = 0;
    };
    std::vector<Piece> pieces;
    bool ascii = false;  // text that may end at its 0x1A

    // Counts of sectors in each state, and the first not sound.
    long damaged = 0;  // CRC errors
    long missing = 0;
    long shortSectors = 0;
    long deletedMarks = 0;
    int firstBad = -1;  // index into pieces
    // Whether its chain ended before its size (what the chain holds is all there is).
    bool cutShort = false;

    bool whole() const { return damaged == 0 && missing == 0 && shortSectors == 0 && !cutShort; }
};

// What a disk's file system is and holds.
struct FileSystemListing {
    std::string system;                    // "N88-BASIC", "FAT12"
    std::string variant;                   // "2D", "PC-98 2HD", ...
    std::vector<std::string> evidence;     // each check that held
    std::vector<std::string> alsoClaimed;  // the other systems whose checks held too
    bool forced = false;                   // taken because the user named it
    Geometry geometry;
    std::vector<DiskFile> files;  // deleted entries among them
    std::vector<FsAnomaly> anomalies;
    long headIgnored = 0;   // sectors found only by ignoring their ID's head
    long sectorsAsked = 0;  // the listing's work

    long liveFiles() const;
    long filesNotWhole() const;
};

// What a system's checks found on a disk: how strongly the disk is one of
// its disks, and why.
struct Claim {
    int strength = 0;  // 0: not this system
    std::string variant;
    Geometry geometry;
    std::vector<std::string> evidence;
    // The system's own figures of the layout it took, for its listing.
    std::vector<long> layout;
};

// One file system, one file of its own: its checks and its reading.
class FileSystemFormat {
public:
    virtual ~FileSystemFormat() = default;
    virtual const char* name() const = 0;
    // The checks, reading only the system's own structures; a claim of
    // strength 0 where they do not hold. `forced`: take the likeliest layout
    // even where the checks fail.
    virtual Claim probe(DiskSectors& disk, int mediaType, bool forced) const = 0;
    // Lists the files and the anomalies of the structure the claim names.
    virtual void list(DiskSectors& disk, const Claim& claim, FileSystemListing& out) const = 0;
};

// What is wrong with a file that is not whole: "first bad sector C 3 H 0 R 2
// (CRC error); 1 with CRC errors, 0 missing, 0 short, of 4 sectors".
std::string damageText(const DiskFile& file);

// Every system the layer reads, in the order they are tried.
const std::vector<const FileSystemFormat*>& fileSystemFormats();
// What --fs takes: "n88-basic, fat12, hu-basic, f-basic, cpm or cpm:LAYOUT
// (pc88-2d, x1-2d, pc88-2hd)".
std::string fileSystemChoices();
// The system named `name` (case folded; "cpm:pc88-2d" names one layout of
// CP/M), or nullptr.
const FileSystemFormat* fileSystemNamed(const std::string& name);

// Reads the file system of the reader's current disk: the system whose checks
// hold most strongly, or the one `forced` names; false for "unknown" (no
// system's checks hold), with the listing's system empty.
bool readFileSystem(D88Image& reader, const FileSystemFormat* forced, FileSystemListing& out);

// The bytes of a file as the dump holds them, sector after sector: what a
// sector lacks reads as `fill`. With `endAtEof`, an ASCII file ends before
// its first 0x1A.
std::vector<std::uint8_t> fileBytes(D88Image& reader, const FileSystemListing& listing, const DiskFile& file,
                                    std::uint8_t fill, bool endAtEof);

#endif
