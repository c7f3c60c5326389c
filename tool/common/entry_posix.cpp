/*
 * Passes the arguments to programMain and returns its result as exit status.
 */
#include "program_entry.h"

int main(int argc, char** argv) { return programMain(argc, argv); }
