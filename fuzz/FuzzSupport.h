#pragma once
// What the fuzz targets share: a failed invariant stops the run with a
// message, so libFuzzer saves the input as a crash.

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace mossgrove::fuzz {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool holds, const char* what) {
    if (!holds) Broken(what);
}

}  // namespace mossgrove::fuzz
