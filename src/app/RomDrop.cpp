/*
 * Finds the first dropped URL that is a local path to an existing file; null data, no URLs or none
 * that match give an empty string.
 */
#include "app/RomDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace mossgrove {

QString DroppedRomPath(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

}  // namespace mossgrove
