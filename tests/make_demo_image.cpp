// Writes the demo image: Disk A, Disk B and Disk C back to back.
#include <cstdio>

#include "demo_image.h"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "demo.d88";
    const testimage::Bytes image = testimage::demoImage();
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
