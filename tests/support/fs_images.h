#ifndef TESTS_SUPPORT_FS_IMAGES_H
#define TESTS_SUPPORT_FS_IMAGES_H

// Disks with file systems on them, for the tests: raw sectors wrapped as D88
// tracks, and N88-BASIC disks written from the system's layout table.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"

namespace testimage {

// Linear sectors of `sectorBytes` each (sector i at C = i / (spt * heads),
// H = (i / spt) % heads, R = i % spt + 1) as the tracks 2C + H of a disk.
// `oddTrack`, where not -1, keeps only the first `oddBytes` of each of its
// sectors (the 128-byte FM track of an N88-BASIC 2HD disk).
Disk sectorsAsDisk(const Bytes& raw, int cylinders, int heads, int spt, int sectorBytes, std::uint8_t media,
                   int oddTrack = -1, int oddBytes = 0);

// An N88-BASIC disk of one of the four kinds ("1D", "2D", "2DD", "2HD"):
// formatted, then files added one after the other on free clusters, as the
// system's table gives them; every byte of the tables can then be changed.
class N88Disk {
public:
    explicit N88Disk(const std::string& variant);

    struct File {
        std::string name;  // up to 6 bytes
        std::string ext;   // up to 3 bytes
        std::uint8_t attribute = 0x00;
        Bytes data;  // whole sectors are written, the last one padded with 0x00
    };
    // Writes the file on the first free clusters; returns its first cluster.
    int add(const File& file);

    // A byte of a FAT copy (0-2), of a directory entry (16 bytes each).
    std::uint8_t& fat(int copy, int cluster);
    void setFat(int cluster, std::uint8_t value);  // in all three copies
    std::uint8_t& entry(int index, int offset);
    // The linear sector where cluster `cluster` starts; C, H, R of a linear sector.
    long sectorOf(int cluster) const { return static_cast<long>(cluster) * sectorsPerCluster; }
    void place(long linear, int& track, int& c, int& h, int& r) const;

    Disk disk() const;

    std::string variant;
    int cylinders = 0, heads = 0, spt = 0;
    int systemC = 0, systemH = 0, directorySectors = 0, fatFirstR = 0;
    int sectorsPerCluster = 0, clusters = 0;
    std::vector<int> reserved;
    std::uint8_t media = 0;
    Bytes raw;  // 256 bytes a linear sector

private:
    long systemSector(int r) const { return (static_cast<long>(systemC) * heads + systemH) * spt + r - 1; }
    int entries_ = 0;
};

// A Hu-BASIC disk of one of the three kinds ("2D", "2DD", "2HD"): formatted
// (the system's clusters taken, the directory never used), then files and
// folders added on free clusters as the layout gives them.
class HuDisk {
public:
    explicit HuDisk(const std::string& variant);

    struct File {
        std::string name;  // up to 13 bytes
        std::string ext;   // up to 3 bytes
        std::uint8_t mode = 0x01;
        Bytes data;
        std::uint16_t load = 0, exec = 0;
        std::uint8_t password = 0x20;
        bool sizeZero = false;  // the size field left 0, as some writers leave an ASCII file's
    };
    // Writes the file in the folder whose first cluster is `folder` (-1: the
    // root); returns its first cluster.
    int add(const File& file, int folder = -1);
    // A folder of one cluster; returns that cluster.
    int addFolder(const std::string& name, int folder = -1);

    // The table's bytes for a cluster, as the system writes them: the next
    // cluster, or the end with `used` sectors of it used; free.
    void setNext(int cluster, int next);
    void setEnd(int cluster, int used);
    bool isFree(int cluster) const;
    // A byte of the entry `index` of the folder `folder` (-1: the root).
    std::uint8_t& entry(int folder, int index, int offset);
    long sectorOf(int cluster) const { return static_cast<long>(cluster) * 16; }

    Disk disk() const;

    std::string variant;
    int cylinders = 0, spt = 0, clusters = 0, reserved = 0, fatSectors = 0;
    long fatSector = 0, directorySector = 0;
    std::uint8_t media = 0;
    Bytes raw;  // 256 bytes a linear sector

private:
    int freeCluster() const;
    std::size_t entryAt(int folder, int index) const;
    int nextEntry(int folder);
    std::map<int, int> entries_;  // per folder, the entries written
};

// An F-BASIC disk of one of its two kinds ("2D", "2DD"): the ID sector, the
// FAT and the directory as the system formats them, then files on the first
// free clusters.
class FmDisk {
public:
    explicit FmDisk(const std::string& variant);

    struct File {
        std::string name;          // up to 8 bytes
        std::uint8_t type = 0x00;  // 0 BASIC, 1 data, 2 machine
        std::uint8_t ascii = 0x00;
        std::uint8_t random = 0x00;
        Bytes data;  // whole sectors are written, the last one padded with 0xFF
    };
    int add(const File& file);
    // A machine-language file's bytes as the system saves them: 0x00, the
    // length and load address (big-endian), the code, 0xFF, two zeros, the
    // exec address, 0x1A.
    static Bytes machineFile(const Bytes& code, std::uint16_t load, std::uint16_t exec);

    std::uint8_t& fat(int cluster);
    std::uint8_t& entry(int index, int offset);
    long sectorOf(int cluster) const { return 64 + static_cast<long>(cluster) * sectorsPerCluster; }
    Disk disk() const;

    std::string variant;
    int cylinders = 0, sectorsPerCluster = 0, clusters = 0;
    std::uint8_t media = 0;
    Bytes raw;

private:
    int entries_ = 0;
};

// Bytes of a file's own, for checking them back: each names the file and
// its place.
Bytes fileContent(const std::string& tag, std::size_t size);

}  // namespace testimage

#endif
