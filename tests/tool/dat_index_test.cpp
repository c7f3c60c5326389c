// The DAT catalogue's indexes where keys agree in their first bytes: names
// and digests that share a long prefix still find exactly their entries, in
// the order of the DAT.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool/d88info/identity/dat_catalog.h"

namespace {

std::vector<std::string> entries(const std::vector<DatCatalog::Match>& matches) {
    std::vector<std::string> out;
    for (const DatCatalog::Match& m : matches) out.push_back(m.entry + "/" + m.rom + "/" + m.by);
    return out;
}

// "SET/ENTRY/FILE/BY" of each entry the fingerprint of a file named "a" matches.
std::vector<std::string> matchesOf(const DatCatalog& catalog, const Fingerprint& f) {
    std::vector<DatCatalog::Match> matches, sameSize;
    catalog.match(f, "a", matches, sameSize);
    std::vector<std::string> out;
    for (const DatCatalog::Match& m : matches) out.push_back(m.set + "/" + m.entry + "/" + m.rom + "/" + m.by);
    return out;
}

// The whole fingerprint of a file of 100 bytes, of CRC32 `crc`.
Fingerprint ofHundredBytes(std::uint32_t crc) {
    Fingerprint f;
    f.hashes = kCrc32;
    f.taken = f.whole = true;
    f.size = 100;
    f.crc32 = crc;
    return f;
}

// Loads the DAT `xml` into `catalog`.
void load(DatCatalog& catalog, const std::string& xml) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(nullptr, stream);
    std::fputs(xml.c_str(), stream);
    std::rewind(stream);
    const Status loaded = catalog.load(stream, "s.dat");
    ASSERT_TRUE(loaded) << loaded.reason();
    std::fclose(stream);
    catalog.finish();
}

}  // namespace

TEST(DatIndex, KeysSharingTheirLeadBytesAreTold) {
    // Listed so that the order of the DAT is the reverse of the names' and
    // the digests': sorting on the lead bytes alone would lose them.
    // Every digest shares its first eight bytes; the entries' own come after.
    const auto rom = [](const char* game, const char* name, const char* tail) {
        return std::string("<game name='") + game + "'><rom name='" + name + "' size='100' sha1='0123456789abcdef" +
               tail + std::string(24 - std::string(tail).size(), '0') + "'/></game>";
    };
    const std::string xml = "<datafile><header><name>S</name></header>" + rom("G4", "Xanadu (Disk 2).d88", "ff") +
                            rom("G3", "Xanadu (Disk 1).d88", "") + rom("G2", "Xanadu (Disk 1).d88", "01") +
                            rom("G1", "Xanadu (Disk 1).d88", "") + "</datafile>";
    DatCatalog catalog;
    ASSERT_NO_FATAL_FAILURE(load(catalog, xml));

    Fingerprint f;
    f.hashes = kSha1;
    f.taken = f.whole = true;
    f.size = 100;
    const std::uint8_t sha1[20] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    std::copy(std::begin(sha1), std::end(sha1), f.sha1.begin());
    std::vector<DatCatalog::Match> matches, sameSize;
    catalog.match(f, "Xanadu (Disk 1).d88", matches, sameSize);
    EXPECT_EQ((std::vector<std::string>{"G3/Xanadu (Disk 1).d88/SHA-1", "G1/Xanadu (Disk 1).d88/SHA-1"}),
              entries(matches));
    EXPECT_EQ((std::vector<std::string>{"G2/Xanadu (Disk 1).d88/SHA-1"}), entries(sameSize));

    matches.clear();
    sameSize.clear();
    catalog.match(f, "Xanadu (Disk 2).d88", matches, sameSize);
    EXPECT_EQ((std::vector<std::string>{"G4/Xanadu (Disk 2).d88/SHA-1"}), entries(sameSize));
}

TEST(DatIndex, SizesAreDecimalOrHexadecimalNeverOctal) {
    const struct {
        const char* size;
        bool matches;
    } cases[] = {
        {"100", true}, {"0100", true},  {"0x64", true},  {"0X64", true}, {"144", false},
        {"0x", false}, {"-100", false}, {"100 ", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string xml = std::string("<datafile><header><name>S</name></header><game name='G'><rom name='a' ") +
                                "size='" + c.size + "' crc='00000001'/></game></datafile>";
        DatCatalog catalog;
        ASSERT_NO_FATAL_FAILURE(load(catalog, xml));
        EXPECT_EQ(c.matches, matchesOf(catalog, ofHundredBytes(1)).size() == 1);
    }
}

// What a DAT names is taken as it stands: a digest of exactly its digits, a
// file only inside an entry, the set by its header (else the DAT's own file
// name), a list of software lists, and the hashes each size needs.
TEST(DatIndex, EachFileIsTakenExactlyAsTheDatNamesIt) {
    const std::string crc1 = "size='100' crc='00000001'";
    const std::string sha1 = "size='100' sha1='0123456789abcdef0123456789abcdef01234567'";
    const std::string header = "<header><name>S</name></header>";
    // Depth is of nesting, not of elements in all.
    std::string many = "<datafile>" + header;
    for (int i = 0; i < 70; ++i) many += "<game name='G" + std::to_string(i) + "'><description/></game>";
    many += "<game name='Last'><rom name='a' " + crc1 + "/></game></datafile>";
    const struct {
        const char* what;
        std::string xml;
        std::vector<std::string> matched;  // set/entry/file/by
    } cases[] = {
        {"a Logiqx entry",
         "<datafile>" + header + "<game name='G'><rom name='a' " + crc1 + "/></game></datafile>",
         {"S/G/a/CRC32"}},
        {"a machine",
         "<datafile>" + header + "<machine name='M'><rom name='a' " + crc1 + "/></machine></datafile>",
         {"S/M/a/CRC32"}},
        {"no header: the DAT's file",
         "<datafile><game name='G'><rom name='a' " + crc1 + "/></game></datafile>",
         {"s.dat/G/a/CRC32"}},
        {"a header's name after its description",
         "<datafile><header><description>D</description><name>S</name></header><game name='G'><rom name='a' " + crc1 +
             "/></game></datafile>",
         {"S/G/a/CRC32"}},
        {"a header with no name",
         "<datafile><header/><game name='G'><rom name='a' " + crc1 + "/></game></datafile>",
         {"s.dat/G/a/CRC32"}},
        {"a software list",
         "<softwarelist name='L'><software name='W'><part><dataarea><rom name='a' " + crc1 +
             "/></dataarea></part></software></softwarelist>",
         {"L/W/a/CRC32"}},
        {"a list of software lists",
         "<softwarelists><softwarelist name='L1'/><softwarelist name='L2'><software name='W'><part><dataarea>"
         "<rom name='a' " +
             crc1 + "/></dataarea></part></software></softwarelist></softwarelists>",
         {"L2/W/a/CRC32"}},
        {"seventy entries before it", many, {"S/Last/a/CRC32"}},
        {"a <name> outside the header names no set",
         "<datafile>" + header + "<game name='G'><name>N</name><rom name='a' " + crc1 + "/></game></datafile>",
         {"S/G/a/CRC32"}},
        {"a file outside any entry", "<datafile>" + header + "<rom name='a' " + crc1 + "/></datafile>", {}},
        {"a file after its entry ended",
         "<datafile>" + header + "<game name='G'/><rom name='a' " + crc1 + "/></datafile>",
         {}},
        {"a file with no digest",
         "<datafile>" + header + "<game name='G'><rom name='a' size='100'/></game></datafile>",
         {}},
        {"a CRC32 of nine digits",
         "<datafile>" + header + "<game name='G'><rom name='a' size='100' crc='000000010'/></game></datafile>",
         {}},
        {"a CRC32 of seven digits",
         "<datafile>" + header + "<game name='G'><rom name='a' size='100' crc='0000001'/></game></datafile>",
         {}},
        {"a SHA-1 of 40 digits",
         "<datafile>" + header + "<game name='G'><rom name='a' " + sha1 + "/></game></datafile>",
         {"S/G/a/SHA-1"}},
        {"a SHA-1 of 41 digits",
         "<datafile>" + header + "<game name='G'><rom name='a' " + sha1.substr(0, sha1.size() - 1) +
             "0'/></game></datafile>",
         {}},
        {"a CRC32 beside a SHA-1 is matched by the SHA-1",
         "<datafile>" + header + "<game name='G'><rom name='a' size='100' crc='00000001' " + sha1.substr(11) +
             "/></game></datafile>",
         {"S/G/a/SHA-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DatCatalog catalog;
        ASSERT_NO_FATAL_FAILURE(load(catalog, c.xml));
        Fingerprint f = ofHundredBytes(1);
        f.hashes |= kSha1;
        const std::uint8_t digest[20] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23,
                                         0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67};
        std::copy(std::begin(digest), std::end(digest), f.sha1.begin());
        EXPECT_EQ(c.matched, matchesOf(catalog, f));
        // The hashes a file of its size needs: the strongest each has.
        const unsigned wanted = catalog.hashesFor(100);
        EXPECT_EQ(c.matched.empty() ? 0u : c.matched[0].find("SHA-1") != std::string::npos ? kSha1 : kCrc32, wanted);
    }
}

namespace {

// The reason the DAT `text` is refused with, or "" where it loads.
std::string refusal(const std::string& text) {
    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) return "no temporary file";
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    DatCatalog catalog;
    const Status loaded = catalog.load(stream, "s.dat");
    std::fclose(stream);
    return loaded ? "" : loaded.reason();
}

}  // namespace

// ClrMamePro's text DATs: the header's name names the set, each rom of a game
// or machine is a file, other blocks are passed over; what is no such DAT, or
// passes a bound, is refused with the line.
TEST(DatIndex, ClrMameProTextDatsAreReadAsTheXmlOnes) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> matched;
    } cases[] = {
        {"a header and a game",
         "clrmamepro (\n\tname \"Set\"\n\tversion 1\n)\ngame (\n\tname \"G\"\n\trom ( name a size 100 crc abcdef01 "
         ")\n)\n",
         {"Set/G/a/CRC32"}},
        {"no header: the DAT's file; a machine; hexadecimal in capitals; a byte-order mark",
         "\xEF\xBB\xBF machine ( name \"M x\" rom ( name \"a\" size 0x64 crc ABCDEF01 ) )",
         {"s.dat/M x/a/CRC32"}},
        {"a rom of a disk block or outside any game is none",
         "game ( name G disk ( name a size 100 crc abcdef01 ) ) rom ( name a size 100 crc abcdef01 )",
         {}},
        {"no blank before or after a parenthesis",
         "clrmamepro(name \"Set\")game(name G rom(name a size 100 crc abcdef01))",
         {"Set/G/a/CRC32"}},
        {"a rom with no digest beside one with",
         "game ( name G rom ( name a size 100 ) rom ( name \"a\" size 100 crc abcdef01 ) )",
         {"s.dat/G/a/CRC32"}},
        {"quotes and a backslash inside a quoted text, after a backslash",
         "game ( name \"Say \\\"Hi\\\" \\\\o/\" rom ( name a size 100 crc abcdef01 ) )",
         {"s.dat/Say \"Hi\" \\o//a/CRC32"}},
        {"a rom before its game's name", "game ( rom ( name a size 100 crc abcdef01 ) name G )", {"s.dat/G/a/CRC32"}},
        {"sixteen keys of its own before a rom's name, its CRC spelt crc32, lines ended by CR LF",
         "game ( name G\r\n rom ( k0 0 k1 1 k2 2 k3 3 k4 4 k5 5 k6 6 k7 7 k8 8 k9 9 kA A kB B kC C kD D kE E kF F "
         "name a size 100 crc32 abcdef01\r\n )\r\n)\r\n",
         {"s.dat/G/a/CRC32"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DatCatalog catalog;
        ASSERT_NO_FATAL_FAILURE(load(catalog, c.text));
        EXPECT_EQ(c.matched, matchesOf(catalog, ofHundredBytes(0xABCDEF01)));
    }
    std::string deep = "game ( name G ";
    for (int i = 0; i < 70; ++i) deep += "x ( ";
    const struct {
        std::string text;
        std::string error;
    } refused[] = {
        {"hello world", "not a DAT (neither XML nor ClrMamePro's text): '(' was looked for after \"hello\" (line 1)"},
        {"game ( name G\n rom ( name a size 1 crc 00000000 )\n",
         "not a DAT (neither XML nor ClrMamePro's text): an item or ')' was looked for (line 3)"},
        {"game ( name \"G\n\n", "refused: a quoted text goes on to the end of the file (line 3)"},
        {deep, "refused: it nests blocks deeper than 64 (line 1)"},
        {"game ( name " + std::string((1u << 20) + 1, 'x') + " )",
         "refused: it holds a name or text longer than 1 MiB (line 1)"},
        {"   \n", "not well-formed XML: no element found (line 2)"},  // blank: taken as XML
        {std::string("game ( name \"G") + '\0' + "H\" )",
         "refused: it holds a NUL byte, which no text of a DAT does (line 1)"},
    };
    for (const auto& r : refused) EXPECT_EQ(r.error, refusal(r.text)) << r.text.substr(0, 40);
    // A control byte of the DAT is shown escaped, never sent to the terminal.
    EXPECT_EQ("not a DAT (neither XML nor ClrMamePro's text): the value of \"\\x1B[31mkey\" was looked for (line 1)",
              refusal("game ( \x1b[31mkey )"));
}

// A bad dump as each DAT tool spells it: ClrMamePro's own "flags baddump"
// (MAME's listinfo and datutil write it), and "status baddump".
TEST(DatIndex, ABadDumpIsMarkedHoweverItsDatSpellsIt) {
    for (const char* spelling : {"flags baddump", "status baddump"}) {
        SCOPED_TRACE(spelling);
        DatCatalog catalog;
        ASSERT_NO_FATAL_FAILURE(
            load(catalog, std::string("game ( name G rom ( name a size 100 crc abcdef01 ") + spelling + " ) )"));
        std::vector<DatCatalog::Match> matches, sameSize;
        catalog.match(ofHundredBytes(0xABCDEF01), "a", matches, sameSize);
        ASSERT_EQ(1u, matches.size());
        EXPECT_TRUE(matches[0].badDump);
    }
}

// What each DAT gives of a file of 100 bytes: a mark before its XML, a size
// that is no size, a rom known only by its MD5.
TEST(DatIndex, EachRomIsKnownByWhatItsDatGives) {
    Fingerprint f = ofHundredBytes(0xABCDEF01);
    f.hashes |= kMd5;
    for (std::size_t i = 0; i < f.md5.size(); ++i) f.md5[i] = static_cast<std::uint8_t>(0x10 + i);
    const std::string md5 = "101112131415161718191a1b1c1d1e1f";
    const struct {
        const char* what;
        std::string dat;
        std::vector<std::string> matched;
    } cases[] = {
        {"a byte-order mark before the XML",
         "\xEF\xBB\xBF<datafile><game name='G'><rom name='a' size='100' crc='abcdef01'/></game></datafile>",
         {"s.dat/G/a/CRC32"}},
        {"a size of -1 is none",
         "<datafile><game name='G'><rom name='a' size='-1' crc='abcdef01'/></game></datafile>",
         {}},
        {"a rom known by its MD5 alone",
         "<datafile><game name='G'><rom name='a' size='100' md5='" + md5 + "'/></game></datafile>",
         {"s.dat/G/a/MD5"}},
        {"the same in ClrMamePro's text", "game ( name G rom ( name a size 100 md5 " + md5 + " ) )", {"s.dat/G/a/MD5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DatCatalog catalog;
        ASSERT_NO_FATAL_FAILURE(load(catalog, c.dat));
        EXPECT_EQ(c.matched, matchesOf(catalog, f));
    }
}
