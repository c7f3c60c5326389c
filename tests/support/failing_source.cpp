/*
 * Serves reads out of a byte vector and fails those that start inside a chosen range. The reader
 * made here holds only a reference to the caller's FailingSource, so a test can set the limits
 * there and look at the call count and the log there, even after the reader is gone.
 */
#include "tests/support/failing_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace testimage {

namespace {

class Failing : public ByteSource {
public:
    explicit Failing(FailingSource& source) : source_(source) {}

    std::size_t readAt(std::uint64_t position, std::uint8_t* dest, std::size_t count, bool& failed) override {
        ++source_.reads;
        source_.asked.emplace_back(position, count);
        failed = false;
        const std::size_t size = source_.bytes->size();
        // Tested before the end of the data: with failTo at its default, a read past the end fails
        // too.
        if (position >= source_.failFrom && position < source_.failTo) {
            errno = EIO;
            failed = true;
            return 0;
        }
        if (position >= size) return 0;
        // A read stops where the failing range begins.
        const auto at = static_cast<std::size_t>(position);
        // With failFrom 100, a read of 50 bytes at 80 gives 20, and the next one, at 100, fails.
        const std::size_t stop = at < source_.failFrom ? source_.failFrom : size;
        const std::size_t end = std::min({at + std::min(count, source_.mostAtOnce), stop, size});
        std::memcpy(dest, source_.bytes->data() + at, end - at);
        return end - at;
    }
    bool length(std::uint64_t& bytes) const override {
        bytes = source_.bytes->size();
        return true;
    }
    bool lengthIsReadable() const override { return true; }
    FileStatus status() const override { return FileStatus{}; }

private:
    FailingSource& source_;
};

}  // namespace

std::unique_ptr<ByteSource> failingSource(FailingSource& source) { return std::make_unique<Failing>(source); }

}  // namespace testimage
