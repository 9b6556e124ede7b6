#include "PodVector.h"

#include <sys/mman.h>

namespace plat::detail {

namespace {

constexpr size_t kMapThreshold = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

} // namespace

void PodBuffer::grow(size_t bytes, size_t keep)
{
    if (bytes <= m_capacity)
        return;
    if (bytes < kMapThreshold) {
        void* p = std::realloc(m_data, bytes);
        if (!p)
            throw std::bad_alloc();
        m_data = p;
        m_capacity = bytes;
        return;
    }
    const size_t want = roundUp(bytes, kHugePage);
    void* p;
    if (m_mapped) {
        p = mremap(m_data, m_capacity, want, MREMAP_MAYMOVE);
    } else {
        p = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED && keep > 0)
            std::memcpy(p, m_data, keep);
    }
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    madvise(p, want, MADV_HUGEPAGE);
    if (!m_mapped)
        std::free(m_data);
    m_data = p;
    m_capacity = want;
    m_mapped = true;
}

void PodBuffer::release()
{
    if (m_mapped)
        munmap(m_data, m_capacity);
    else
        std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_mapped = false;
}

} // namespace plat::detail
