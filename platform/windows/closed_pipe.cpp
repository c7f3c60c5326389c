#include "platform/closed_pipe.h"

#include <windows.h>

// A write to a pipe fails when nobody reads it any more (ERROR_NO_DATA on
// Windows, ERROR_PIPE_NOT_CONNECTED under Wine); the pipe cannot be asked
// afterwards without writing to it, and a pipe fails for no other reason worth
// a word.
bool standardOutputPipeClosed() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    return out != INVALID_HANDLE_VALUE && out != nullptr && GetFileType(out) == FILE_TYPE_PIPE;
}
