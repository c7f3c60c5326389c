#ifndef FUZZ_SEED_IMAGES_H
#define FUZZ_SEED_IMAGES_H

#include <string>
#include <utility>
#include <vector>

#include "tests/support/image_builder.h"

// The demo image and damaged variants of its disks, one of each kind of damage
// the reader must survive: the starting points of both fuzz targets, and with
// the regressions below what the FuzzReplay tests run through them.
std::vector<std::pair<std::string, testimage::Bytes>> seedImages();

// Inputs that once made a target fail, made in code (the committed ones are
// in fuzz/regressions/).
std::vector<std::pair<std::string, testimage::Bytes>> regressionImages();

#endif
