#pragma once
// A growable array of trivially copyable values that, unlike std::vector,
// does not initialise what it grows into: the batcher overwrites every
// vertex it appends, and initialising them first costs as much as copying.
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <type_traits>

namespace kelp {

template <class T>
class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "PodBuffer holds plain values only");

public:
    PodBuffer() = default;
    ~PodBuffer() { std::free(data_); }
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    void clear() { size_ = 0; }

    void reserve(size_t n) {
        if (n <= capacity_) return;
        void* p = std::realloc(static_cast<void*>(data_), n * sizeof(T));
        if (!p) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
        capacity_ = n;
    }
    /// Appends `n` uninitialised slots and returns the first.
    T* grow(size_t n) {
        if (size_ + n > capacity_) reserve(std::max(size_ + n, capacity_ * 2));
        T* p = data_ + size_;
        size_ += n;
        return p;
    }
    void append(const T* src, size_t n) {
        T* p = grow(n);
        std::memcpy(static_cast<void*>(p), static_cast<const void*>(src), n * sizeof(T));
    }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace kelp
