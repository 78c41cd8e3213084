/*
 * Keeps edits to tile patterns apart from the stored set. `edits_` holds a full copy of each
 * pattern that has been touched, made from `stored_` on its first change, and reads prefer that
 * copy. Paint and Fill return whether anything changed. Writes lays the edits over a copy of the
 * stored set and lets PatternWrites keep only the patterns that really differ.
 */
#include "model/tileart/PatternDraft.h"

#include <array>

namespace mossgrove {

namespace {
std::size_t At(int x, int y) { return std::size_t(kPatternSide * y + x); }
bool Inside(int x, int y) { return x >= 0 && x < kPatternSide && y >= 0 && y < kPatternSide; }
}  // namespace

void PatternDraft::SetStored(const PatternSet& stored) { stored_ = stored; }

const PatternPixels& PatternDraft::Pattern(int tile) const {
    // Tile numbers are masked to 0..255, so tile 256 reads tile 0.
    const auto edit = edits_.find(tile & 0xFF);
    return edit != edits_.end() ? edit->second : stored_[std::size_t(tile & 0xFF)];
}

std::uint8_t PatternDraft::Pixel(int tile, int x, int y) const { return Pattern(tile)[At(x, y)]; }

PatternPixels& PatternDraft::Edit(int tile) {
    tile &= 0xFF;
    // try_emplace copies the stored pattern only when the tile has no edit yet; later calls return
    // the same copy, with earlier edits kept.
    return edits_.try_emplace(tile, stored_[std::size_t(tile)]).first->second;
}

bool PatternDraft::Paint(int tile, int x, int y, std::uint8_t value) {
    // Painting the value a pixel already holds (after masking to 0..3) changes nothing and creates
    // no edit entry.
    if (!Inside(x, y) || Pixel(tile, x, y) == (value & 3)) return false;
    Edit(tile)[At(x, y)] = value & 3;
    return true;
}

bool PatternDraft::Fill(int tile, int x, int y, std::uint8_t value) {
    value &= 3;
    if (!Inside(x, y)) return false;
    const std::uint8_t old = Pixel(tile, x, y);
    // This early return also keeps the loop finite: if the fill value equalled the old one, filled
    // pixels would still match and be pushed again.
    if (old == value) return false;
    PatternPixels& pixels = Edit(tile);
    std::vector<std::pair<int, int>> pending = {{x, y}};
    while (!pending.empty()) {
        const auto [px, py] = pending.back();
        pending.pop_back();
        if (!Inside(px, py) || pixels[At(px, py)] != old) continue;
        pixels[At(px, py)] = value;
        // Four-way fill; neighbours outside the 8x8 grid are pushed and then dropped when popped.
        pending.insert(pending.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
    }
    return true;
}

std::vector<PatternWrite> PatternDraft::Writes() const {
    PatternSet drawn = stored_;
    for (const auto& [tile, pixels] : edits_) drawn[std::size_t(tile)] = pixels;
    // A pattern that was painted back to its stored pixels gives no write, because PatternWrites
    // compares the two sets.
    return PatternWrites(stored_, drawn);
}

}  // namespace mossgrove
