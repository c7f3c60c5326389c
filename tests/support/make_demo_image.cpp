// Writes the demo image: Disk A, Disk B and Disk C back to back; or, with
// --disk-a-copies N, N copies of Disk A (for measurements on large images).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "demo_image.h"

int main(int argc, char** argv) {
    const char* path = "demo.d88";
    int copies = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--disk-a-copies") == 0 && i + 1 < argc) {
            copies = std::atoi(argv[++i]);
        } else {
            path = argv[i];
        }
    }
    const testimage::Bytes image =
        copies > 0 ? testimage::buildImage(std::vector<testimage::Disk>(static_cast<std::size_t>(copies),
                                                                        testimage::demoDisk('A')))
                   : testimage::demoImage();
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(path);
        return 1;
    }
    return 0;
}
