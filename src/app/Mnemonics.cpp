#include "app/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace mossgrove {

namespace {

// The letter after a single "&", lower-cased, or a null character.
QChar MnemonicOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

// Where to put the marker in `caption`: the first free initial of a word,
// else the first free letter or digit; -1 when every one is taken.
qsizetype MarkerPlace(const QString& caption, const QSet<QChar>& taken) {
    const auto usable = [&](qsizetype i) { return caption[i].isLetterOrNumber() && !taken.contains(caption[i].toLower()); };
    for (qsizetype i = 0; i < caption.size(); ++i)
        if ((i == 0 || caption[i - 1].isSpace()) && usable(i)) return i;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (usable(i)) return i;
    return -1;
}

// The items of one menu (or of the bar) as one set of letters.
void Mark(const QList<QAction*>& actions) {
    QSet<QChar> taken;
    for (const QAction* action : actions)
        if (const QChar letter = MnemonicOf(action->text()); !letter.isNull()) taken.insert(letter);
    for (QAction* action : actions) {
        const QString caption = action->text();
        // A caption with an "&" already has its mnemonic, or an "&" that is text (these stay as they are).
        if (action->isSeparator() || caption.isEmpty() || caption.contains(u'&')) continue;
        const qsizetype at = MarkerPlace(caption, taken);
        if (at < 0) continue;
        taken.insert(caption[at].toLower());
        action->setText(caption.left(at) + u'&' + caption.mid(at));
    }
}

}  // namespace

void AddMnemonics(QMenu* menu) {
    Mark(menu->actions());
    for (QAction* action : menu->actions())
        if (QMenu* submenu = action->menu()) AddMnemonics(submenu);
}

void AddMnemonics(QMenuBar* bar) {
    Mark(bar->actions());
    for (QAction* action : bar->actions()) {
        QMenu* menu = action->menu();
        if (!menu) continue;
        AddMnemonics(menu);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { AddMnemonics(menu); });
    }
}

QString WithoutMnemonic(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        shown += caption[i];
    }
    return shown;
}

}  // namespace mossgrove
