#ifndef FUZZ_SEED_IMAGES_H
#define FUZZ_SEED_IMAGES_H

#include <string>
#include <utility>
#include <vector>

#include "image_builder.h"

// The demo image and damaged variants of its disks, one of each kind of damage
// the reader must survive: the starting points of both fuzz targets and of the
// regression tests.
std::vector<std::pair<std::string, testimage::Bytes>> seedImages();

#endif
