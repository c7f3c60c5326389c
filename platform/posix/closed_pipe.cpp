#include "platform/closed_pipe.h"

// SIGPIPE ends the process at the first write to a closed pipe; a process
// started with SIGPIPE ignored gets EPIPE and says so, as POSIX tools do.
bool standardOutputPipeClosed() { return false; }
