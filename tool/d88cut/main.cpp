#include "program_entry.h"
#include "program_state.h"
#include "run.h"

int programMain(int argc, char** argv) { return runD88Cut(argc, argv, image, transferBuffer); }
