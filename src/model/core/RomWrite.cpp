#include "model/core/RomWrite.h"

#include <vector>

namespace mossgrove {

void WriteAllOrNothing(RomFile& rom, const std::vector<RomRange>& ranges, const std::function<void()>& write,
                       std::vector<std::vector<std::uint8_t>>* keptBytes) {
    std::vector<std::vector<std::uint8_t>> before;
    for (const RomRange& range : ranges) {
        before.emplace_back(range.size);
        rom.ReadBytes(range.first, before.back());
    }
    try {
        write();
        rom.Flush();
    } catch (const RomError& error) {
        std::string outcome;
        try {
            auto kept = before.begin();
            for (const RomRange& range : ranges) {
                for (std::size_t i = 0; i < range.size; ++i)
                    rom.WriteByte(range.first + static_cast<RomOffset>(i), (*kept)[i]);
                ++kept;
            }
            rom.Flush();
            outcome = " Nothing was changed: the bytes already written were put back.";
        } catch (const RomError&) {
            outcome = " The bytes already written could not all be put back, so this part of the ROM may be "
                      "half written. Keep a backup before trying again.";
        }
        throw RomError(std::string(error.what()) + "." + outcome, error.errorNumber());
    }
    if (keptBytes) *keptBytes = std::move(before);
}

}  // namespace mossgrove
