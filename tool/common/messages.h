#ifndef TOOL_COMMON_MESSAGES_H
#define TOOL_COMMON_MESSAGES_H

// Console texts. They are Shift_JIS (code page 932) bytes and go out unchanged.
// Every byte after the first escape of a text is written as an escape too, so
// no hex escape can swallow a letter that follows it.

// "ファイルをオープンできません.\n"
inline constexpr char kOpenFailureMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93"
    "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x2e\x0a";

// "Disk %c を認識しました.\n": "Disk A を認識しました.\n" and the same for B
// and C, with the disk's letter.
inline constexpr char kRecognisedFormat[] = "Disk %c \x82\xf0\x94\x46\x8e\xaf\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x2e\x0a";

inline constexpr char kUsageFormat[] = "Usage: %s [d88file] (DiskNo.)\n";
// What --help prints after the usage line.
inline constexpr char kHelpText[] =
    "Cuts the files of Disk A, B and C out of a D88 image into the current directory;\n"
    "the image is only read.\n"
    "\n"
    "  d88file   the image: one file of one or more whole disks\n"
    "  DiskNo.   a, b or c: every disk of the image is cut as Disk A, B or C,\n"
    "            whatever its boot sector sums to. Without it each disk is\n"
    "            recognised by the sum of its boot sector, and a disk that is\n"
    "            none of the three gives nothing.\n"
    "\n"
    "The messages are Shift_JIS (code page 932) bytes; a UTF-8 terminal shows them\n"
    "with:\n"
    "  d88cut IMAGE 2>&1 | iconv -f CP932\n"
    "\n"
    "Any disk's files, through its file system (N88-BASIC, FAT12, Hu-BASIC, F-BASIC,\n"
    "CP/M):\n"
    "  d88cut --files [--deleted] [--fs NAME] [--disk N] IMAGE [PATTERN]...\n"
    "  d88cut --extract [-C DIR] [--salvage[=BYTE]] [--text-eof] [--fs NAME]\n"
    "                   [--disk N] IMAGE [PATTERN]...\n"
    "lists them, or writes each one whole into DIR (a file with a damaged, missing\n"
    "or short sector only with --salvage, which fills what was not read with BYTE).\n"
    "\n"
    "More: man d88cut. d88info IMAGE checks an image and tells which files d88cut\n"
    "would write whole.\n";
inline constexpr char kCuttingFormat[] = "cutting ... %s\n";

// The tool's own name, for messages that have no invocation name to show.
inline constexpr char kProgramName[] = "d88cut";

#endif
