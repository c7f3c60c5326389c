/* The least work a check of an image needs, as a yardstick for d88info: read
 * each disk header once (the directory as the reader lists it, at most 64
 * disks) and walk each present track once to its end by the walk rule of a
 * sector search (the count of each header, at most 65,535 records), keeping
 * nothing. The image is mapped, so the walks cost no system call. It serves
 * only for measurements. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <sys/mman.h>
#include <sys/stat.h>

#define HEADER_SIZE 0x2B0
#define TRACKS 164
#define MAX_DISKS 64
#define MAX_RECORDS 65535
#define POSITION_LIMIT 0x80000000u

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    const int fd = open(argv[1], O_RDONLY);
    struct stat facts;
    if (fd < 0 || fstat(fd, &facts) != 0) return 1;
    const uint64_t size = (uint64_t)facts.st_size;
    const unsigned char* image = size > 0 ? mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0) : NULL;
    if (size > 0 && image == MAP_FAILED) return 1;
    uint64_t records = 0;
    uint64_t at = 0;
    for (int disk = 0; disk < MAX_DISKS && at + HEADER_SIZE <= size; ++disk) {
        const unsigned char* header = image + at;
        const uint32_t disk_size = le32(header + 0x1C);
        for (int track = 0; track < TRACKS; ++track) {
            const uint32_t offset = le32(header + 0x20 + 4 * track);
            if (offset == 0 || offset >= POSITION_LIMIT || offset > disk_size || disk_size >= POSITION_LIMIT) continue;
            uint64_t record = at + offset;
            for (uint32_t i = 0; i < MAX_RECORDS && record + 16 <= size; ++i) {
                const uint16_t count = le16(image + record + 4);
                if (count == 0) break;
                ++records;
                record += 16 + le16(image + record + 14);
                if (i == (uint32_t)count - 1) break;
            }
        }
        if (disk_size == 0) break;
        at += disk_size;
        if (at >= POSITION_LIMIT) break;
    }
    printf("%llu records\n", (unsigned long long)records);
    return 0;
}
