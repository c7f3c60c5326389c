/*
 * Hands the program's one image reader and transfer buffer to the run.
 */
#include "platform/program_entry.h"
#include "tool/d88cut/program_state.h"
#include "tool/d88cut/run.h"

int programMain(int argc, char** argv) { return runD88Cut(argc, argv, image, transferBuffer); }
