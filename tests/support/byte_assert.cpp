/*
 * Compares byte strings for tests and describes a mismatch by sizes, position and a short hex
 * window of each side. The text overload converts through bytesOf and shares the same report.
 */
#include "tests/support/byte_assert.h"

#include <algorithm>
#include <cstdio>

namespace testimage {

namespace {

std::string hexLine(const Bytes& bytes, std::size_t from, std::size_t count) {
    std::string line;
    // Two digits, a space and the terminating zero fill the cell exactly.
    char cell[4];
    // Stops at the end of the bytes, so the shorter side may print less, or nothing.
    for (std::size_t i = from; i < std::min(bytes.size(), from + count); ++i) {
        std::snprintf(cell, sizeof cell, "%02x ", bytes[i]);
        line += cell;
    }
    return line;
}

}  // namespace

::testing::AssertionResult sameBytes(const Bytes& expected, const Bytes& actual) {
    if (expected == actual) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    // Up to 8 equal bytes lead the window: a difference at 20 shows bytes 12 to 35. Below 8 the
    // unsigned subtraction would wrap, hence 0.
    const std::size_t from = at < 8 ? 0 : at - 8;
    return ::testing::AssertionFailure() << "sizes " << expected.size() << " (expected) and " << actual.size()
                                         << " (actual), first difference at byte " << at << "\n  expected from " << from
                                         << ": " << hexLine(expected, from, 24) << "\n  actual   from " << from << ": "
                                         << hexLine(actual, from, 24);
}

::testing::AssertionResult sameBytes(const std::string& expected, const std::string& actual) {
    return sameBytes(bytesOf(expected), bytesOf(actual));
}

Bytes concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace testimage
