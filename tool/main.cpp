/*
 * Hands the command line to runD88Cut, whose result becomes the exit status.
 */
#include "run.h"

int main(int argc, char** argv) { return runD88Cut(argc, argv); }
