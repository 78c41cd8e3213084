#pragma once
// The level check as the editor shows it: the rules' findings, joined by
// findings from another source when one is set, for the level on the canvas
// (with the header the panel describes, so an unwritten field counts) and for
// the levels stored in the ROM. It announces when either may have changed;
// whoever shows findings asks for them then. It only reads.
//
// Each level is checked once per change: the findings are kept by the level's
// number and bytes, so the Level Check window and the overview's marks share
// them and a write checks again only the level it changed. The other source
// gets one time budget per pass (the stored levels, or the canvas level); one
// that runs out says so in a finding and is not asked again until it is set anew.

#include "model/core/Result.h"
#include "model/rules/LevelCheck.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace mossgrove {

class EditorModel;

class LevelChecker : public QObject {
    Q_OBJECT
public:
    // More findings for one level: its map, its header and its number (0 for
    // none of the 86). Their order does not matter; they are sorted in.
    using ExtraFindings = std::function<std::vector<Finding>(const LevelMap& map, const LevelHeader& header, int level)>;

    // What a source that may be slow found for one level before `deadline`, the end of the pass.
    struct TimedFindings {
        enum class Outcome {
            Done,     // its findings for the level
            Stopped,  // it ran out of time: `findings` holds the one that says so; it is asked no more
            Busy,     // it cannot check now: nothing is kept, it is asked again next time
        };
        Outcome outcome = Outcome::Done;
        std::vector<Finding> findings;
    };
    using TimedExtraFindings = std::function<TimedFindings(const LevelMap& map, const LevelHeader& header, int level,
                                                           const QDeadlineTimer& deadline)>;
    static constexpr std::chrono::milliseconds kDefaultExtraBudget{5000};

    explicit LevelChecker(const EditorModel& model, QObject* parent = nullptr);

    // Findings from elsewhere join the rules' own from now on; a null function
    // removes them. Both kinds of findings are announced as changed.
    void SetExtraFindings(ExtraFindings extra);
    void SetTimedExtraFindings(TimedExtraFindings extra);
    // The time the other source gets for one pass.
    void SetExtraBudget(std::chrono::milliseconds budget) { budget_ = budget; }
    std::chrono::milliseconds ExtraBudget() const { return budget_; }

    // The rules' findings and the extra ones for one level, sorted (a pass of its own).
    std::vector<Finding> Check(const LevelMap& map, const LevelHeader& header, int level) const;

    // Whether the canvas holds a level to check: one read or written, or the blank floor.
    bool HasCanvasLevel() const;
    // The header the canvas level is checked with: the panel's fields, or the
    // header last read or written while a field cannot be read.
    LevelHeader CanvasHeader() const;
    // The canvas level's findings, numbered as the status line numbers it; none without a level.
    std::vector<Finding> CanvasFindings() const;
    // Every level stored in the open ROM, level by level; a failed read is an error.
    Result<std::vector<Finding>> StoredFindings() const;

signals:
    // The level on the canvas changed (a paint, a read, an undo, a field...).
    void canvasChanged();
    // The levels in the ROM may have changed (a write, an undo of one, another ROM).
    void storedChanged();

private:
    // The findings of one level within the pass that ends at `deadline`, kept for its bytes.
    std::vector<Finding> Checked(const LevelMap& map, const LevelHeader& header, int level,
                                 const QDeadlineTimer& deadline) const;

    const EditorModel& model_;
    TimedExtraFindings extra_;
    std::chrono::milliseconds budget_ = kDefaultExtraBudget;
    // The findings by the level's number, map and header.
    mutable std::map<QByteArray, std::vector<Finding>> kept_;
    // The other source ran out of time and is asked no more.
    mutable bool extraStopped_ = false;
};

}  // namespace mossgrove
