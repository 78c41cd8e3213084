/*
 * Keeps the recent-ROM list in a settings entry and mirrors it into a submenu whose entries sit
 * above a separator and the Clear Recent item. Paths() is the only reader: it filters the stored
 * list and writes the filtered list back, so Add, Rebuild and each opening of the menu all drop
 * files that are missing or repeated. Rebuild replaces every entry action each time and numbers
 * them from 1 as accelerators.
 */
#include "app/RecentRoms.h"

#include "model/core/ActivitySink.h"
#include "model/core/Setting.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <utility>

namespace mossgrove {

namespace {
const Setting<QStringList> kRecent{QStringLiteral("recentRoms"), {}};
const Setting<QString> kLastFolder{QStringLiteral("lastFolder"), {}};
}  // namespace

RecentRoms::RecentRoms(QMenu* file, ActivitySink& activity, std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), activity_(activity), open_(std::move(open)) {
    menu_ = file->addMenu(QStringLiteral("Recent ROMs"));
    menu_->setObjectName(QStringLiteral("menuRecentRoms"));
    // Files can go away while the program runs; the list is checked each time it opens.
    connect(menu_, &QMenu::aboutToShow, this, &RecentRoms::Rebuild);
    separator_ = menu_->addSeparator();
    QAction* clear = menu_->addAction(QStringLiteral("Clear Recent"), this, &RecentRoms::Clear);
    clear->setObjectName(QStringLiteral("mnuClearRecent"));
    Rebuild();
}

QStringList RecentRoms::Paths() const {
    const QStringList stored = kRecent.Get();
    QStringList present;
    for (const QString& path : stored)
        if (!path.isEmpty() && QFileInfo(path).isFile() && !present.contains(path) && present.size() < kMaxRecent)
            present << path;
    if (present != stored) Store(present);
    return present;
}

void RecentRoms::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = Paths();
    // Removing before prepending moves a path already in the list to the front instead of
    // repeating it; the loop below then trims the list to kMaxRecent.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    while (paths.size() > kMaxRecent) paths.removeLast();
    Store(paths);
    Rebuild();
}

void RecentRoms::Clear() {
    Store({});
    Rebuild();
}

void RecentRoms::Store(const QStringList& paths) const {
    // An empty list clears the setting key instead of storing an empty value.
    if (paths.isEmpty())
        kRecent.Clear();
    else
        kRecent.Set(paths);
}

void RecentRoms::Rebuild() {
    // An entry may be rebuilt away while its own click is being handled, so it is deleted later.
    for (QAction* entry : std::exchange(entries_, {})) {
        menu_->removeAction(entry);
        entry->deleteLater();
    }
    const QStringList paths = Paths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QString shown = QDir::toNativeSeparators(path);
        // Doubled so that an & in a path is not taken as an accelerator; the leading &N gives
        // entries 1 to 8 their keys.
        shown.replace(u'&', QStringLiteral("&&"));
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), menu_);
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] {
            // Checked again at click time because the file may have gone since the menu was built;
            // the rebuild then drops it.
            if (!QFileInfo(path).isFile()) {
                activity_.SetStatus(QStringLiteral("%1 no longer exists.").arg(QDir::toNativeSeparators(path)));
                Rebuild();
                return;
            }
            open_(path);
        });
        menu_->insertAction(separator_, entry);
        entries_ << entry;
    }
    // With no entries the separator is hidden, so Clear Recent stands alone.
    separator_->setVisible(!paths.isEmpty());
}

QString RecentRoms::LastFolder() {
    const QString folder = kLastFolder.Get();
    // A stored folder that no longer exists reads as an empty string.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RecentRoms::SetLastFolder(const QString& folder) { kLastFolder.Set(folder); }

}  // namespace mossgrove
