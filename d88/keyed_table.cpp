#include "d88/keyed_table.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <random>

namespace {

constexpr std::size_t kFirstSlots = 32;
// On a table at most half full, a probe this long is next to impossible
// unless the keys were chosen against the constants.
constexpr std::size_t kLongProbe = 48;
constexpr int kDrawsBeforeWidening = 3;
// Slots a cleared table keeps (256 KiB), for the entries of about 8,000
// records.
constexpr std::size_t kKeptSlots = 16384;

// splitmix64 over one seed from the system, for the constants of every table
// of the process. Tables are built in every worker at once: the state moves
// in one atomic step, so no two draws share a value.
std::uint64_t draw() {
    static std::atomic<std::uint64_t> state{[] {
        std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device device;
            seed ^= static_cast<std::uint64_t>(device()) << 32 ^ device();
        } catch (...) {
            // No randomness from the system: the clock still differs from run to run.
        }
        return seed;
    }()};
    constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15u;
    std::uint64_t z = state.fetch_add(kGolden, std::memory_order_relaxed) + kGolden;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

int bitsOf(std::size_t powerOfTwo) {
    int bits = 0;
    while ((std::size_t{1} << bits) < powerOfTwo) ++bits;
    return bits;
}

}  // namespace

std::size_t KeyedTable::slotOf(std::uint64_t key, std::size_t& probes) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t mixed = (key & 0xFFFFFFFFu) * low_ + (key >> 32) * high_ + add_;
    std::size_t slot = static_cast<std::size_t>(mixed >> shift_) & mask;
    probes = 0;
    while (slots_[slot].value != kNoValue && slots_[slot].key != key) {
        slot = (slot + 1) & mask;
        ++probes;
    }
    return slot;
}

std::uint64_t KeyedTable::find(std::uint64_t key) const {
    if (slots_.empty()) return kNoValue;
    std::size_t probes;
    const Slot& slot = slots_[slotOf(key, probes)];
    return slot.value;
}

bool KeyedTable::put(std::uint64_t key, std::uint64_t value) {
    std::uint64_t before;
    return exchange(key, value, before);
}

bool KeyedTable::exchange(std::uint64_t key, std::uint64_t value, std::uint64_t& before) {
    bool added = false;
    before = insert(key, value, true, added);
    return added || before != kNoValue;
}

std::uint64_t KeyedTable::findOrPut(std::uint64_t key, std::uint64_t value, bool& added) {
    return insert(key, value, false, added);
}

// The entry of `key`: its value before, set to `value` where `replace`; else
// a new entry of `value` (`added`), kNoValue given back.
std::uint64_t KeyedTable::insert(std::uint64_t key, std::uint64_t value, bool replace, bool& added) {
    added = false;
    if (slots_.empty() && !rebuild(kFirstSlots)) return kNoValue;
    std::size_t probes;
    Slot& slot = slots_[slotOf(key, probes)];
    if (slot.value != kNoValue) {
        const std::uint64_t before = slot.value;
        if (replace) slot.value = value;
        return before;
    }
    if ((used_ + 1) * 2 > slots_.size()) {
        if (!rebuild(slots_.size() * 2)) return kNoValue;
        return insert(key, value, replace, added);
    }
    slot = Slot{key, value};
    ++used_;
    added = true;
    // Without memory for new constants the entry still stands, on a long probe.
    if (probes > kLongProbe) rebuild(slots_.size());
    return kNoValue;
}

void KeyedTable::clear() {
    // A table that is filled again and again (a disk's records, disk after
    // disk) keeps its slots, and so never grows again through rebuilds; one
    // that a long walk made large gives its memory back.
    if (slots_.size() > kKeptSlots) {
        std::vector<Slot>().swap(slots_);
    } else if (used_ > 0) {
        std::fill(slots_.begin(), slots_.end(), Slot{0, kNoValue});
    }
    used_ = 0;
}

// Lays every entry out again in `slotCount` slots under new constants; until
// no probe is long, drawing again, and widening after a few draws.
bool KeyedTable::rebuild(std::size_t slotCount) {
    std::vector<Slot> old;
    old.swap(slots_);
    for (int attempt = 1;; ++attempt) {
        try {
            slots_.assign(slotCount, Slot{0, kNoValue});
        } catch (const std::bad_alloc&) {
            slots_.swap(old);
            return false;
        }
        shift_ = 64 - bitsOf(slotCount);
        low_ = draw() | 1;
        high_ = draw() | 1;
        add_ = draw();
        bool short_ = true;
        for (const Slot& s : old) {
            if (s.value == kNoValue) continue;
            std::size_t probes;
            slots_[slotOf(s.key, probes)] = s;
            if (probes > kLongProbe) short_ = false;
        }
        if (short_) return true;
        if (attempt % kDrawsBeforeWidening == 0) slotCount *= 2;
    }
}
