#pragma once
// The first of a few bytes in a text, eight bytes at a time: the search the text reader and
// the writers that escape texts make for every value.

#include <QtGlobal>

#include <cstring>
#include <type_traits>

namespace plat {

// The first byte from p on that is one of bytes; end when there is none. A zero byte of the
// word xor'ed with a byte's pattern marks a match; the lowest one the test finds is exact
// (higher ones may be false, and are never used).
template <class... Bytes> const char* firstOfBytes(const char* p, const char* end, Bytes... bytes)
{
    static_assert(sizeof...(Bytes) > 0 && (std::is_same_v<Bytes, char> && ...));
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    auto zeros = [](quint64 x) { return (x - ones) & ~x & highs; };
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        while (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, sizeof w);
            if (const quint64 hit = (zeros(w ^ (ones * static_cast<unsigned char>(bytes))) | ...))
                return p + (qCountTrailingZeroBits(hit) >> 3);
            p += 8;
        }
    }
    while (p < end && ((*p != bytes) && ...))
        ++p;
    return p;
}

// Whether every one of the n bytes from p is below 0x80, eight bytes at a time: the check
// every written text gets, for whether its bytes are ASCII as they stand.
inline bool allAscii(const char* p, qsizetype n)
{
    constexpr quint64 highs = 0x8080808080808080ull;
    quint64 acc = 0;
    while (n >= 8) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        acc |= w;
        p += 8;
        n -= 8;
    }
    unsigned char tail = 0;
    for (qsizetype i = 0; i < n; ++i)
        tail |= static_cast<unsigned char>(p[i]);
    return (acc & highs) == 0 && tail < 0x80;
}

} // namespace plat
