// d88info: shows what a D88 image holds and whether d88cut can cut each file
// of its catalogue whole. It only reads the image.
#include "d88_image.h"
#include "info_run.h"
#include "program_entry.h"

int programMain(int argc, char** argv) {
    static D88Image reader;
    return runD88Info(argc, argv, reader);
}
