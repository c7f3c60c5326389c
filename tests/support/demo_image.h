#ifndef TESTS_SUPPORT_DEMO_IMAGE_H
#define TESTS_SUPPORT_DEMO_IMAGE_H

#include "tests/support/image_builder.h"

namespace testimage {

constexpr int kDiskASum = 41011;
constexpr int kDiskBSum = 14614;
constexpr int kDiskCSum = 48686;

// Disk A, B or C as the tool knows it: a formatted 2D disk whose boot sector
// adds up to that disk's sum.
Disk demoDisk(char letter);

// Disk A, Disk B and Disk C back to back.
Bytes demoImage(Layout* layout = nullptr);

}  // namespace testimage

#endif
