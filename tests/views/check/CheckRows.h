#pragma once
// The Level Check list's rows as text, for the suites of the check's window.

#include "views/check/LevelCheckPanel.h"

#include <QStringList>
#include <QTreeWidget>

namespace mossgrove::test {

// What a row says: "Error (3, 1) snoopy-in-wall".
inline QString RowText(const QTreeWidgetItem* item) {
    return QStringLiteral("%1 %2 %3")
        .arg(item->text(LevelCheckPanel::SeverityColumn), item->text(LevelCheckPanel::CellColumn),
             item->text(LevelCheckPanel::RuleColumn))
        .simplified();
}

inline QStringList Rows(const QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << RowText(list->topLevelItem(i));
    return rows;
}

}  // namespace mossgrove::test
