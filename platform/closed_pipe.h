#ifndef PLATFORM_CLOSED_PIPE_H
#define PLATFORM_CLOSED_PIPE_H

// After a write to standard output failed: whether that is because it is a pipe
// whose reading end was closed (`d88info IMAGE | head -1`). A POSIX process is
// ended by SIGPIPE there, without a word; where the system lets the write fail
// instead (Windows), the program ends as quietly, with kClosedPipeStatus. One
// source file per system.
bool standardOutputPipeClosed();

// What a POSIX shell reports for a process that SIGPIPE ended.
constexpr int kClosedPipeStatus = 128 + 13;

#endif
