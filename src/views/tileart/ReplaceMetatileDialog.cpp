/*
 * Replaces one metatile number by another, either in the level held in memory or in the stored
 * maps of all levels at once. UpdateCount runs on every change of From, To or the scope. It counts
 * the matching cells, puts a sentence into Count, and enables Replace only when the two numbers
 * differ and some cell matches. Both spin boxes start at the current metatile, so Replace starts
 * disabled. The button's handler accepts the dialog only when Replace returns true, so a failed or
 * empty replacement leaves the dialog open.
 */
#include "views/tileart/ReplaceMetatileDialog.h"

#include "model/EditorModel.h"
#include "model/tileart/MetatileUsage.h"
#include "views/widgets/ViewHost.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace mossgrove {

ReplaceMetatileDialog::ReplaceMetatileDialog(EditorModel& model, ViewHost& host, QWidget* parent)
    : QDialog(parent), model_(model), host_(host) {
    setObjectName(QStringLiteral("ReplaceMetatileDialog"));
    setWindowTitle(QStringLiteral("Replace Metatile"));
    From = new QSpinBox(this);
    From->setObjectName(QStringLiteral("replaceFrom"));
    From->setRange(0, kMetatileCount - 1);
    From->setValue(model_.CurrentTile() & 0xFF);
    To = new QSpinBox(this);
    To->setObjectName(QStringLiteral("replaceTo"));
    To->setRange(0, kMetatileCount - 1);
    To->setValue(model_.CurrentTile() & 0xFF);
    InLevel = new QRadioButton(QStringLiteral("In the level in memory"), this);
    InLevel->setObjectName(QStringLiteral("replaceInLevel"));
    InLevel->setChecked(true);
    InAllLevels = new QRadioButton(QStringLiteral("In all %1 levels in the ROM").arg(kLevelCount), this);
    InAllLevels->setObjectName(QStringLiteral("replaceInAllLevels"));
    // Without an open ROM only the level in memory can be chosen, and InLevel is checked, so the
    // stored maps are never asked for then.
    InAllLevels->setEnabled(model_.Session().IsOpen());
    Count = new QLabel(this);
    Count->setObjectName(QStringLiteral("replaceCount"));
    Count->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ReplaceButton = buttons->addButton(QStringLiteral("Replace"), QDialogButtonBox::AcceptRole);
    ReplaceButton->setObjectName(QStringLiteral("replaceButton"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Replace metatile"), From);
    form->addRow(QStringLiteral("with metatile"), To);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(InLevel);
    layout->addWidget(InAllLevels);
    layout->addWidget(Count);
    layout->addWidget(buttons);

    connect(From, &QSpinBox::valueChanged, this, &ReplaceMetatileDialog::UpdateCount);
    connect(To, &QSpinBox::valueChanged, this, &ReplaceMetatileDialog::UpdateCount);
    // The two radio buttons share a parent and are exclusive, so checking InAllLevels also toggles
    // InLevel; one connection covers both.
    connect(InLevel, &QRadioButton::toggled, this, &ReplaceMetatileDialog::UpdateCount);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ReplaceButton, &QPushButton::clicked, this, [this] {
        if (Replace()) accept();
    });
    UpdateCount();
}

void ReplaceMetatileDialog::UpdateCount() {
    const int from = From->value(), to = To->value();
    int cells = 0, levels = 0;
    if (InLevel->isChecked()) {
        const LevelMap& map = model_.Document().Map();
        // Counts entries of the level in memory equal to `from`; that level alone makes up the
        // level count of 1 or 0.
        cells = static_cast<int>(std::count(map.begin(), map.end(), from));
        levels = cells > 0 ? 1 : 0;
    } else {
        const auto maps = model_.StoredMaps();
        // A failed read shows its message and disables Replace before any of the count messages
        // below.
        if (!maps.ok()) {
            Count->setText(maps.error().message);
            ReplaceButton->setEnabled(false);
            return;
        }
        const MetatileUsage usage = CountMetatileUsage(maps.value())[std::size_t(from)];
        cells = usage.cells;
        levels = usage.levels;
    }
    // The checks run in order. With From and To both 7 and five matching cells, the text says
    // metatile 7 would replace itself, and the button stays disabled.
    if (from == to) {
        Count->setText(QStringLiteral("Metatile %1 would replace itself: nothing will change.").arg(from));
    } else if (cells == 0) {
        Count->setText(QStringLiteral("No cell holds metatile %1: nothing will change.").arg(from));
    } else if (InLevel->isChecked()) {
        Count->setText(QStringLiteral("%1 %2 of the level in memory will change.")
                           .arg(cells)
                           .arg(cells == 1 ? QStringLiteral("cell") : QStringLiteral("cells")));
    } else {
        Count->setText(QStringLiteral("%1 %2 in %3 %4 will change, in one write into the ROM.")
                           .arg(cells)
                           .arg(cells == 1 ? QStringLiteral("cell") : QStringLiteral("cells"))
                           .arg(levels)
                           .arg(levels == 1 ? QStringLiteral("level") : QStringLiteral("levels")));
    }
    ReplaceButton->setEnabled(from != to && cells > 0);
}

bool ReplaceMetatileDialog::Replace() {
    const int from = From->value(), to = To->value();
    // Replace is public and can be called without the button, so the same-number case is refused
    // here too.
    if (from == to) return false;
    if (InLevel->isChecked()) {
        const int cells = model_.ReplaceInLevel(from, to);
        host_.SetStatus(QStringLiteral("Replaced metatile %1 by %2 in %3 cells of the level in memory.")
                            .arg(from)
                            .arg(to)
                            .arg(cells));
        // A replacement that changed no cell counts as nothing done, so the dialog stays open.
        return cells > 0;
    }
    if (!model_.Session().IsOpen()) return false;
    if (auto result = model_.ReplaceInAllLevels(from, to); !result.ok()) {
        host_.ReportError(result.error());
        // After a failed write the count is taken again from the stored maps, so the dialog shows
        // what they hold now.
        UpdateCount();
        return false;
    }
    host_.SetStatus(QStringLiteral("Replaced metatile %1 by %2 in the levels stored in the ROM.").arg(from).arg(to));
    return true;
}

}  // namespace mossgrove
