#pragma once

// Internal: byte helpers shared by the fetch loop (Statement) and the row
// store, which read and write the same block format.

#include <QtGlobal>
#include <cstring>
#include <vector>

namespace db::encoding {

// Firebird day numbers count from 17 November 1858 (Julian day 2400001).
constexpr qint64 FbEpochJulian = 2400001;

template <typename T, typename Byte>
T readAt(const Byte *p)
{
    static_assert(sizeof(Byte) == 1);
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T, typename Byte>
void writeAt(Byte *p, T v)
{
    static_assert(sizeof(Byte) == 1);
    std::memcpy(p, &v, sizeof v);
}

template <typename T>
void put(std::vector<char> &out, T v)
{
    const char *p = reinterpret_cast<const char *>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

} // namespace db::encoding
