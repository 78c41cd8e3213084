#pragma once
// Keyboard mnemonics for the menus: Alt and a menu's underlined letter opens
// it, and in an open menu an item's underlined letter chooses it. Captions
// keep their words; only the marker before one letter is added.

#include <QString>

class QMenu;
class QMenuBar;

namespace mossgrove {

// Gives each menu of `bar`, and each item of those menus and their submenus,
// a letter of its caption that no neighbour in the same menu has, where the
// caption has no mnemonic yet: a word's first letter when one is free, else
// any letter. Items added later (scripts, recent ROMs) get theirs when their
// menu is about to show.
void AddMnemonics(QMenuBar* bar);
void AddMnemonics(QMenu* menu);

// A caption without its mnemonic marker, as the menu shows it ("&&" is a plain "&").
QString WithoutMnemonic(const QString& caption);

}  // namespace mossgrove
