/*
 * Turns a formatted disk into Disk A, B or C; a letter other than A or B gets C's sum.
 */
#include "tests/support/demo_image.h"

namespace testimage {

Disk demoDisk(char letter) {
    Disk disk = formattedDisk(letter);
    setBootSum(disk, letter == 'A' ? kDiskASum : letter == 'B' ? kDiskBSum : kDiskCSum);
    return disk;
}

Bytes demoImage(Layout* layout) { return buildImage({demoDisk('A'), demoDisk('B'), demoDisk('C')}, layout); }

}  // namespace testimage
