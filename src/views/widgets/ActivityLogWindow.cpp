#include "views/widgets/ActivityLogWindow.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace mossgrove {

namespace {
// The log ends its entries with a carriage return and line feed; the text box wants line feeds.
QString Lines(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

ActivityLogWindow::ActivityLogWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ActivityLogWindow"));
    setWindowTitle(tr("Activity Log"));
    setAccessibleName(tr("Activity Log"));
    Text = new QPlainTextEdit(this);
    Text->setObjectName(QStringLiteral("activityLogText"));
    Text->setReadOnly(true);
    Text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    Text->setTabChangesFocus(true);
    Text->setAccessibleName(tr("Activity log"));
    Text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("activityLogButtons"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    layout->addWidget(buttons);
    resize(560, 360);
    setFocusProxy(Text);
}

void ActivityLogWindow::SetLog(const QString& log) {
    Text->setPlainText(Lines(log));
    Text->verticalScrollBar()->setValue(Text->verticalScrollBar()->maximum());
}

void ActivityLogWindow::Append(const QString& entry) {
    // The view follows new entries only while it shows the end of the log.
    QScrollBar* bar = Text->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor end(Text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(Lines(entry));
    if (atEnd) bar->setValue(bar->maximum());
}

}  // namespace mossgrove
