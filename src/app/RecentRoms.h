#pragma once
// File > "Recent ROMs": the last ROMs opened, newest first, kept in the
// settings between runs, and the folder the file chooser starts in.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;

namespace mossgrove {

class ActivitySink;

class RecentRoms : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRecent = 8;

    // Adds the "Recent ROMs" submenu to `file`; choosing an entry calls `open` with its path.
    RecentRoms(QMenu* file, ActivitySink& activity, std::function<void(const QString&)> open,
               QObject* parent = nullptr);

    QMenu* Menu() const { return menu_; }
    // The list, newest first. Files that no longer exist are dropped from it for good.
    QStringList Paths() const;
    // Puts `path` first; it is kept as an absolute path, once.
    void Add(const QString& path);
    void Clear();

    // The folder the last file choice ended in, when it still exists.
    static QString LastFolder();
    static void SetLastFolder(const QString& folder);

private:
    void Store(const QStringList& paths) const;
    void Rebuild();

    QMenu* menu_ = nullptr;
    QAction* separator_ = nullptr;
    QList<QAction*> entries_;
    ActivitySink& activity_;
    std::function<void(const QString&)> open_;
};

}  // namespace mossgrove
