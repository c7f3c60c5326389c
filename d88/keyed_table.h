#ifndef D88_KEYED_TABLE_H
#define D88_KEYED_TABLE_H

#include <cstdint>
#include <vector>

// A map of 64-bit keys to 64-bit values for keys that come from the image (file
// positions, record IDs), which a crafted image may choose as it likes.
//
// The slot of a key is a hash from a universal family (multiply-shift over the
// key's two halves) whose constants are drawn afresh for each table from the
// system's randomness: no image can aim its keys at one slot without knowing
// them. A probe that still runs long draws new constants, and a few such draws
// in a row widen the table, so every lookup stays short whatever the keys.
//
// Memory is taken as entries come (16 bytes a slot, at most half the slots in
// use); where it cannot be had, put() says so and the table stays as it was.
class KeyedTable {
public:
    static constexpr std::uint64_t kNoValue = UINT64_MAX;

    // The value of `key`, or kNoValue.
    std::uint64_t find(std::uint64_t key) const;
    // Sets the value of `key` (never kNoValue); false when memory ran out.
    bool put(std::uint64_t key, std::uint64_t value);
    // The value of `key` where it has one; else sets it to `value` and gives
    // kNoValue, with `added` true (false where memory ran out). One lookup for
    // a find and the put that follows it.
    std::uint64_t findOrPut(std::uint64_t key, std::uint64_t value, bool& added);
    // Sets the value of `key` and gives the one it had in `before` (kNoValue
    // for none), in one lookup; false when memory ran out (nothing set).
    bool exchange(std::uint64_t key, std::uint64_t value, std::uint64_t& before);
    void clear();
    std::size_t size() const { return used_; }

private:
    struct Slot {
        std::uint64_t key;
        std::uint64_t value;  // kNoValue: empty
    };
    std::size_t slotOf(std::uint64_t key, std::size_t& probes) const;
    std::uint64_t insert(std::uint64_t key, std::uint64_t value, bool replace, bool& added);
    bool rebuild(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    int shift_ = 64;
    std::uint64_t low_ = 0, high_ = 0, add_ = 0;
};

#endif
