#pragma once

#include <QWidget>

namespace mossgrove {

// The About box: a small window of its own that does not block the editor.
class AboutForm : public QWidget {
    Q_OBJECT
public:
    explicit AboutForm(QWidget* parent = nullptr);
};

}  // namespace mossgrove
