#pragma once
// A growable array of trivially copyable values for the record store's columns. Large
// arrays live in their own memory mapping that grows in place or moves by remapping (no
// copy) and asks for transparent huge pages, so a million-row column costs a handful of
// page faults instead of tens of thousands. Small arrays use the ordinary heap. New
// elements are not initialised.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace plat::detail {

class PodBuffer {
public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;
    PodBuffer(PodBuffer&& o) noexcept { swap(o); }
    PodBuffer& operator=(PodBuffer&& o) noexcept
    {
        PodBuffer tmp(std::move(o));
        swap(tmp);
        return *this;
    }
    ~PodBuffer() { release(); }

    void* data() const { return m_data; }
    size_t capacityBytes() const { return m_capacity; }
    // Makes room for at least bytes, keeping the first `keep` bytes.
    void grow(size_t bytes, size_t keep);
    void release();
    void swap(PodBuffer& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_mapped, o.m_mapped);
    }

private:
    void* m_data = nullptr;
    size_t m_capacity = 0;
    bool m_mapped = false;
};

template <class T> class PodVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    T* data() { return static_cast<T*>(m_buf.data()); }
    const T* data() const { return static_cast<const T*>(m_buf.data()); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_buf.capacityBytes() / sizeof(T); }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& back() { return data()[m_size - 1]; }
    void reserve(size_t n)
    {
        if (n > capacity())
            m_buf.grow(n * sizeof(T), m_size * sizeof(T));
    }
    void push_back(const T& v)
    {
        if (m_size == capacity())
            reserve(m_size < 16 ? 16 : m_size * 2);
        data()[m_size++] = v;
    }
    // Grows without initialising the new elements.
    void resizeUninitialized(size_t n)
    {
        reserve(n);
        m_size = n;
    }
    void clear()
    {
        m_buf.release();
        m_size = 0;
    }
    // Empty, keeping the memory for what comes next.
    void clearKeep() { m_size = 0; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }

private:
    PodBuffer m_buf;
    size_t m_size = 0;
};

} // namespace plat::detail
