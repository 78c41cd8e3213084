#pragma once
// A ROM dropped on the window: the first local file among the dropped URLs.

#include <QString>

class QMimeData;

namespace mossgrove {

// Empty when nothing dropped is a local file (web addresses, text, folders of a remote share).
QString DroppedRomPath(const QMimeData* mime);

}  // namespace mossgrove
