#ifndef D88_CHUNKED_ARRAY_H
#define D88_CHUNKED_ARRAY_H

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// An array that grows by fixed chunks: nothing is copied as it grows, and the
// memory it takes is what it holds, give or take a chunk, so a long walk's
// records cost no pages beyond their own. push_back may throw std::bad_alloc.
template <typename T, std::size_t kChunk = 4096>
class ChunkedArray {
public:
    void push_back(const T& value) {
        if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<std::array<T, kChunk>>());
        (*chunks_.back())[size_ % kChunk] = value;
        ++size_;
    }
    void pop_back() { --size_; }
    T& operator[](std::size_t i) { return (*chunks_[i / kChunk])[i % kChunk]; }
    const T& operator[](std::size_t i) const { return (*chunks_[i / kChunk])[i % kChunk]; }
    std::size_t size() const { return size_; }

private:
    std::vector<std::unique_ptr<std::array<T, kChunk>>> chunks_;
    std::size_t size_ = 0;
};

#endif
