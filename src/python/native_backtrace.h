// The native call stack at one point, kept for the internal-error report.
#pragma once

#include <array>
#include <cstdio>

namespace quovel::python {

struct NativeBacktrace {
    std::array<void*, 64> frames{};
    int count = 0;

    // The stack of the caller; it makes no Python call and needs no interpreter lock.
    static NativeBacktrace capture() noexcept;

    // One line per frame: the object file, the symbol or offset, the address.
    void write(std::FILE* out) const;
};

}  // namespace quovel::python
