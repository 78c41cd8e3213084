#pragma once
// How large the files around a patch may be. Each is checked from a size known
// before anything is read whole or allocated, so a huge or hostile file costs
// nothing but the message.

#include "model/core/RomLayout.h"

#include <QtGlobal>

namespace mossgrove::patch {

// A patch between two cartridges of at most 8 MiB is smaller than this.
inline constexpr qsizetype kMaxPatchFileSize = qsizetype{16} * 1024 * 1024;

// What applying a patch makes is a cartridge: at most the largest one (and, for
// the apply command, not empty).
inline constexpr qsizetype kMaxPatchedSize = static_cast<qsizetype>(kMaxRomSize);

}  // namespace mossgrove::patch
