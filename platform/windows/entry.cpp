// Windows: the arguments come as UTF-16, so that a name in any script arrives
// whole (the ANSI code page would turn Japanese names into '?'), and become
// UTF-8 for the program; the console streams carry bytes unchanged (text mode
// would write every \n as \r\n).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/program_entry.h"

namespace {

// A command line holds at most 32767 UTF-16 units, each at most 3 UTF-8 bytes.
constexpr int kArgumentBytes = 3 * 32768;
constexpr int kMaxArguments = 16384;
char argumentBytes[kArgumentBytes];
char* arguments[kMaxArguments + 1];

}  // namespace

int wmain(int argc, wchar_t** wargv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int used = 0;
    int count = 0;
    for (; count < argc && count < kMaxArguments; ++count) {
        const int room = kArgumentBytes - used;
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, wargv[count], -1, argumentBytes + used, room, nullptr, nullptr);
        if (length == 0) break;
        arguments[count] = argumentBytes + used;
        used += length;
    }
    arguments[count] = nullptr;
    return programMain(count, arguments);
}
