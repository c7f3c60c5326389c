#ifndef TOOL_D88INFO_IDENTITY_DAT_CLRMAMEPRO_H
#define TOOL_D88INFO_IDENTITY_DAT_CLRMAMEPRO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tool/d88info/identity/dat_catalog.h"
#include "tool/d88info/status.h"

// Reads a ClrMamePro text DAT into `into`: blocks of a word and items in
// parentheses, an item a word and a value (a word or a "quoted" text) or a
// block of its own:
//
//     clrmamepro ( name "Set" description "..." )
//     game ( name "Game" rom ( name "Game.d88" size 1046544 crc 1a2b3c4d sha1 ... ) )
//
// The header's name names the set (else `set`, the DAT's file); each rom of a
// game, machine or resource is a file of that entry; what else a block holds
// is passed over. `first` (`firstCount` bytes) is what was read of the stream
// already. Held to the catalogue's bounds (depth, token, bytes, files); fails,
// with the reason, where the text is not such a DAT or a bound is passed.
Status readClrMamePro(DatCatalog& into, std::FILE* stream, const char* first, std::size_t firstCount,
                      std::uint32_t set);

#endif
