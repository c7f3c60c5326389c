#ifndef PLATFORM_PROGRAM_ENTRY_H
#define PLATFORM_PROGRAM_ENTRY_H

// What each program does, called by the system's process entry (one file per
// system) with the arguments as UTF-8 bytes and the console streams set up to
// write bytes as they stand.
int programMain(int argc, char** argv);

#endif
