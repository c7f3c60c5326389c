#ifndef D88_CHUNKED_ARRAY_H
#define D88_CHUNKED_ARRAY_H

#include <cstddef>
#include <memory>
#include <vector>

// An array that grows by chunks: nothing is copied as it grows, and the memory
// it takes is what it holds, give or take a chunk. The first chunk is small
// (most runs of records are a track of 16), the others of kChunk elements, so
// a long walk's records cost no pages beyond their own. push_back may throw
// std::bad_alloc.
template <typename T>
class ChunkedArray {
public:
    static constexpr std::size_t kFirst = 64;
    static constexpr std::size_t kChunk = 4096;

    void push_back(const T& value) {
        const std::size_t chunk = size_ < kFirst ? 0 : 1 + (size_ - kFirst) / kChunk;
        if (chunk == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(chunk == 0 ? kFirst : kChunk));
        (*this)[size_] = value;
        ++size_;
    }
    void pop_back() { --size_; }
    // Empties it; the first chunk is kept for what comes next, the others
    // are given back.
    void clear() {
        if (chunks_.size() > 1) chunks_.resize(1);
        size_ = 0;
    }
    T& operator[](std::size_t i) {
        return i < kFirst ? chunks_[0][i] : chunks_[1 + (i - kFirst) / kChunk][(i - kFirst) % kChunk];
    }
    const T& operator[](std::size_t i) const {
        return i < kFirst ? chunks_[0][i] : chunks_[1 + (i - kFirst) / kChunk][(i - kFirst) % kChunk];
    }
    std::size_t size() const { return size_; }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

#endif
