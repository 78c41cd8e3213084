#pragma once
// Texts shown with less room than they need: a caption cut at the edge of its
// box, a drop-down list's item cut by the arrow, a menu item run into its
// shortcut, a list's cell that neither wraps nor fits. Measured with each
// widget's own font and style against the place it has, so it holds for any
// language and zoom the window is shown in.

#include <QString>
#include <QStringList>

class QWidget;

namespace mossgrove::test {

// Every cut text under `root` (root included), one line each: the widget's
// object name (or class), the text, the room it needs and the room it has.
// Pending layouts are applied first. Only widgets shown are measured, and of the menus under a menu bar every
// item, shown or not. A text cut on purpose passes when the widget's tooltip
// holds all of it (a one-line status that ends in an ellipsis).
QStringList CutTexts(QWidget* root);

}  // namespace mossgrove::test
