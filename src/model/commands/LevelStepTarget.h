#pragma once
// What the edits of the level in memory put back in their undo and redo. The
// level document implements it; the commands know no more of it than this.

#include "model/level/LevelSnapshot.h"

namespace mossgrove {

class LevelStepTarget {
public:
    // Puts map, header, panel and source back together, as a read does.
    virtual void Restore(const LevelSnapshot& level) = 0;
    // Puts only the map and its source back, so panel values typed since stay.
    virtual void RestoreMap(const LevelMap& map, const LevelSource& source) = 0;
    // Puts back the header a write stored and the level it was written to.
    virtual void RestoreWritten(const LevelHeader& header, const LevelSource& source) = 0;
    // While set, undo and redo steps change nothing (a failed step is being unwound).
    virtual bool StepsSuspended() const = 0;

protected:
    ~LevelStepTarget() = default;
};

}  // namespace mossgrove
