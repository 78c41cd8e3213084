#pragma once
// A ROM image with its levels in another order: each number given holds the
// map and header that the level it names has in `rom`.

#include "model/core/RomLayout.h"

#include <QByteArray>
#include <map>

namespace mossgrove::test {

inline QByteArray WithLevelsMoved(const QByteArray& rom, const std::map<int, int>& moved) {
    QByteArray bytes = rom;
    for (const auto& [number, level] : moved) {
        bytes.replace(LevelMapOffset(kLevelMapTable, number), kLevelMapSize,
                      rom.mid(LevelMapOffset(kLevelMapTable, level), kLevelMapSize));
        bytes.replace(LevelHeaderOffset(kLevelHeaderTable, number), kLevelHeaderSize,
                      rom.mid(LevelHeaderOffset(kLevelHeaderTable, level), kLevelHeaderSize));
    }
    return bytes;
}

}  // namespace mossgrove::test
