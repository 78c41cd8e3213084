#include "app/OpenSave.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace mossgrove {

OpenSave::OpenSave(UserDialogs& dialogs) : dialogs_(dialogs) {
    SetFilter(QStringLiteral("All Files (*.*)|*.*"));
}

QString OpenSave::Filter() const {
    QString text = filter_;
    text.replace(QChar(u'\0'), QChar(u'|'));
    for (int i = 0; i < 2 && text.endsWith(u'|'); ++i) text.chop(1);
    return text;
}

void OpenSave::SetFilter(const QString& text) {
    filter_ = text;
    filter_.replace(QChar(u'|'), QChar(u'\0'));
    const QString twoNuls(2, QChar(u'\0'));
    while (!filter_.endsWith(twoNuls)) filter_.append(QChar(u'\0'));
}

QString OpenSave::QtFilters() const {
    const QStringList items = Filter().split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < items.size(); i += 2) {
        QString description = items[i].trimmed();
        // The description usually repeats its patterns in brackets; Qt reads the
        // patterns from there, so give it the real ones.
        if (const int bracket = description.lastIndexOf(u'('); bracket > 0 && description.endsWith(u')'))
            description = description.left(bracket).trimmed();
        QStringList patterns;
        for (const QString& pattern : items[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns << (pattern.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : pattern.trimmed());
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return filters.join(QStringLiteral(";;"));
}

QString OpenSave::StartDirectory() const {
    // "C:\" means the root of the first drive; here the user's home folder is the useful start.
    if (InitDir.isEmpty() || InitDir == QStringLiteral("C:\\")) return QDir::homePath();
    return InitDir;
}

void OpenSave::ShowOpen() { Show(true); }
void OpenSave::ShowSave() { Show(false); }

void OpenSave::Show(bool open) {
    FileRequest request;
    request.title = DialogTitle;
    request.startDirectory = StartDirectory();
    request.filters = QtFilters();
    const QStringList filters = request.filters.split(QStringLiteral(";;"));
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) request.selectedFilter = filters[FilterIndex - 1];
    request.presetName = FileName;
    request.defaultSuffix = DefaultExt;

    const std::optional<FileChoice> chosen =
        open ? dialogs_.ChooseOpenFile(nullptr, request) : dialogs_.ChooseSaveFile(nullptr, request);
    if (!chosen || chosen->path.trimmed().isEmpty()) {
        if (CancelError) throw OpenSaveCancelled();
        return;
    }
    // Qt's dialog reports no option bits; then the ones asked for stay.
    if (chosen->flags) Flags = *chosen->flags;
    DefaultExt = chosen->defaultSuffix;
    // A typed relative name is relative to the folder the dialog was showing.
    FileName = chosen->path.trimmed();
    if (QFileInfo(FileName).isRelative() && !chosen->directory.trimmed().isEmpty())
        FileName = QDir::cleanPath(QDir(chosen->directory.trimmed()).filePath(FileName));
    const QFileInfo info(FileName);
    FileTitle = info.fileName().trimmed();
    const int dot = FileName.lastIndexOf(u'.');
    FileExt = static_cast<std::int16_t>(dot > FileName.lastIndexOf(u'/') ? dot + 1 : 0);
    // The dialog hands back the filter list it was given, so the stored Filter text stays as it is.
    // The next dialog starts in the chosen file's folder, also when its path was typed
    // (the dialog then still shows the folder it started in), and on the chosen filter.
    InitDir = info.path();
    if (const qsizetype chosenFilter = filters.indexOf(chosen->selectedFilter);
        !chosen->selectedFilter.isEmpty() && chosenFilter >= 0)
        FilterIndex = static_cast<std::int16_t>(chosenFilter + 1);
}

}  // namespace mossgrove
