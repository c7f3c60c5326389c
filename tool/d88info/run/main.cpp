// d88info: shows what a D88 image holds and whether d88cut can cut each file
// of its catalogue whole. It only reads the image.
#include "d88/d88_image.h"
#include "platform/program_entry.h"
#include "tool/d88info/run/info_run.h"

int programMain(int argc, char** argv) {
    static D88Image reader;
    return runD88Info(argc, argv, reader);
}
