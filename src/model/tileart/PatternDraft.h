#pragma once
// The patterns being drawn on in the tile art window, before they are saved:
// the patterns as stored in the ROM, and the edited copies of those the user
// has changed. Pencil and fill work on one 8x8 pattern; saving writes the
// edited patterns that differ from the stored ones.

#include "model/tileart/PatternCodec.h"

#include <map>
#include <vector>

namespace mossgrove {

class PatternDraft {
public:
    // The patterns as stored now (after opening, after any write); edits stay.
    void SetStored(const PatternSet& stored);
    const PatternSet& Stored() const { return stored_; }

    // The pixel value 0..3 as drawn (edited or stored).
    std::uint8_t Pixel(int tile, int x, int y) const;
    const PatternPixels& Pattern(int tile) const;

    // Sets one pixel; false when it held that value already.
    bool Paint(int tile, int x, int y, std::uint8_t value);
    // Gives the pixel's 4-connected area of its value, inside the one pattern,
    // the new value; false when nothing changed.
    bool Fill(int tile, int x, int y, std::uint8_t value);

    // The writes that would make the ROM hold the drawing, by tile number.
    std::vector<PatternWrite> Writes() const;
    bool HasChanges() const { return !Writes().empty(); }
    // Forgets every edit (after a save, or to start again from the ROM).
    void Discard() { edits_.clear(); }

private:
    PatternPixels& Edit(int tile);

    PatternSet stored_{};
    std::map<int, PatternPixels> edits_;
};

}  // namespace mossgrove
