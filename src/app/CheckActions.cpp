/*
 * Ties the level checker to the editor's window. The constructor adds the two View items and wires
 * the checker's signals, and the Level Check window is built only when first asked for. Follow
 * recomputes the canvas outlines and the status count from the checker's canvas findings.
 * FollowActive also swaps the overview's mark source whenever Active() turns on or off. Both share
 * wasActive_, what Follow last showed: one pass after the check goes inactive clears the outlines
 * and the count, and later passes return at once.
 */
#include "app/CheckActions.h"

#include "app/PlayLevel.h"
#include "app/ViewActions.h"
#include "model/EditorModel.h"
#include "views/canvas/CanvasOverlays.h"
#include "views/canvas/LevelCanvas.h"
#include "views/check/LevelCheckPanel.h"

#include <QAction>
#include <QMenu>
#include <bitset>
#include <map>

namespace mossgrove {

CheckActions::CheckActions(EditorModel& model, LevelCanvas& canvas, ViewActions& view, PlayLevel& play,
                           QMenu* viewMenu, std::function<void(const QString&)> showCount, QWidget* window)
    : QObject(window),
      model_(model),
      canvas_(canvas),
      view_(view),
      window_(window),
      checker_(new LevelChecker(model, this)),
      showCount_(std::move(showCount)) {
    viewMenu->addSeparator();
    viewMenu->addAction(QStringLiteral("Level Check"), this, &CheckActions::ShowPanel)
        ->setObjectName(QStringLiteral("mnuLevelCheck"));
    // Owned here, since whether the check is active is asked of it until the end.
    showProblems_ = new QAction(QStringLiteral("Show Problems"), this);
    viewMenu->addAction(showProblems_);
    showProblems_->setObjectName(QStringLiteral("mnuShowProblems"));
    showProblems_->setCheckable(true);
    // The overlays are told first; FollowActive then sees the new Active() and brings the overview
    // marks, the outlines and the count in line with it.
    connect(showProblems_, &QAction::toggled, this, [this](bool shown) {
        view_.Overlays().SetShowProblems(shown);
        FollowActive();
    });

    // A change of the canvas level's findings refreshes the outlines and the count, and Follow
    // returns at once while the check was and stays inactive.
    connect(checker_, &LevelChecker::canvasChanged, this, &CheckActions::Follow);
    // Findings from another source may change the stored levels' marks without a write.
    connect(checker_, &LevelChecker::storedChanged, this, [this] {
        // The mark source is set again only while active, so the overview takes up the new stored
        // findings; while inactive no source is installed here.
        if (Active()) view_.SetOverviewMarks([this] { return ErrorMarks(); });
    });
    // Play asks through this function each time, so the note always reflects the current findings
    // and Active().
    play.SetPlayNote([this] { return PlayNote(); });
}

LevelCheckPanel* CheckActions::Panel() const { return panel_; }

void CheckActions::ShowPanel() {
    // The window is made once and held in a QPointer: if it is destroyed, panel_ reads null and
    // the next call builds and wires a new one.
    if (!panel_) {
        panel_ = new LevelCheckPanel(model_, *checker_, window_);
        // Showing or hiding the window changes Active(), so the marks, outlines and count follow
        // it.
        connect(panel_, &LevelCheckPanel::shownChanged, this, &CheckActions::FollowActive);
        connect(panel_, &LevelCheckPanel::cellChosen, &canvas_, &LevelCanvas::PlaceCursor);
        connect(panel_, &LevelCheckPanel::levelChosen, this, &CheckActions::levelChosen);
    }
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

// A window never made, or already destroyed, counts as hidden.
bool CheckActions::Active() const { return showProblems_->isChecked() || (panel_ && panel_->isVisible()); }

void CheckActions::FollowActive() {
    const bool active = Active();
    // This compares with what Follow last recorded, so the source is swapped only on a change;
    // Follow below then updates wasActive_, which is why it must run after.
    if (active != wasActive_) {
        view_.SetOverviewMarks(active ? std::function<std::map<int, QString>()>([this] { return ErrorMarks(); })
                                      : nullptr);
    }
    Follow();
}

void CheckActions::Follow() {
    const bool active = Active();
    // Inactive now and at the last pass: the outlines and count were already cleared.
    if (!active && !wasActive_) return;
    wasActive_ = active;
    std::bitset<kLevelMapSize> errors, warnings;
    // Just turned inactive: the empty bitsets clear every outline and the empty text removes the
    // count.
    if (!active) {
        showCount_(QString());
        view_.Overlays().SetProblemCells(errors, warnings);
        return;
    }
    const std::vector<Finding> findings = checker_->CanvasFindings();
    for (const Finding& finding : findings) {
        // Findings with no cell still count in the summary but outline nothing.
        if (!finding.cell) continue;
        // The cell's map index picks the bit; an error and a warning on the same cell set it in
        // both sets.
        const auto cell = static_cast<std::size_t>(CellIndex(finding.cell->x(), finding.cell->y()));
        (finding.severity == Severity::Error ? errors : warnings).set(cell);
    }
    view_.Overlays().SetProblemCells(errors, warnings);
    showCount_(checker_->HasCanvasLevel() ? CheckSummary(findings) : QString());
}

QString CheckActions::PlayNote() const {
    if (!Active()) return {};
    std::vector<Finding> errors = checker_->CanvasFindings();
    // Only errors stop a level from being finished; warnings are dropped.
    std::erase_if(errors, [](const Finding& finding) { return finding.severity != Severity::Error; });
    if (errors.empty()) return {};
    QString note = QStringLiteral("It cannot be finished: ") + errors.front().message;
    // Example: three errors give the first message followed by " (and 2 more errors)"; two give "
    // (and 1 more error)".
    if (errors.size() > 1)
        note += errors.size() == 2 ? QStringLiteral(" (and 1 more error)")
                                   : QStringLiteral(" (and %1 more errors)").arg(errors.size() - 1);
    return note;
}

std::map<int, QString> CheckActions::ErrorMarks() const {
    std::map<int, QString> marks;
    const Result<std::vector<Finding>> found = checker_->StoredFindings();
    // When the stored findings cannot be had, no level is marked.
    if (!found.ok()) return marks;
    std::map<int, std::vector<const Finding*>> errors;
    for (const Finding& finding : found.value())
        if (finding.severity == Severity::Error) errors[finding.level].push_back(&finding);
    // Example: a level with two errors is marked "2 errors: " followed by its first error's
    // message.
    for (const auto& [level, list] : errors)
        marks[level] = QStringLiteral("%1: %2")
                           .arg(list.size() == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errors").arg(list.size()),
                                list.front()->message);
    return marks;
}

}  // namespace mossgrove
