#include "app/AboutForm.h"

#include "views/widgets/Controls.h"

#include <QLineEdit>

namespace mossgrove {

namespace {
const QColor kBlueText(34, 170, 255);
const QColor kGreenText(34, 255, 170);
}  // namespace

// A tool window: small border, no minimise or maximise, kept out of the task bar.
AboutForm::AboutForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt lets the program quit past an open tool window; this one counts, so it
    // stays open after the editor's window has closed.
    setAttribute(Qt::WA_QuitOnClose);
    setWindowTitle(QStringLiteral("About!"));
    setFixedSize(312, 227);
    controls::SetColors(this, QColor(0, 0, 68));

    controls::Label(this, QStringLiteral("lblName"), QRect(8, 8, 105, 17), QStringLiteral("Mossgrove"), kBlueText);
    controls::Label(this, QStringLiteral("lblAuthor"), QRect(8, 24, 73, 17), QStringLiteral("By its makers"), kBlueText);
    auto* box = controls::TextBox(this, QStringLiteral("txtComplement"), QRect(8, 40, 297, 19), QColor(5, 0, 102),
                                  kGreenText);
    box->setText(QStringLiteral("Here's your complementary text box. Have a nice day."));
    auto* credits = controls::Label(this, QStringLiteral("lblCredits"), QRect(8, 64, 297, 81), QString(), kBlueText);
    credits->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    credits->setWordWrap(true);
    credits->setText(QStringLiteral("-Special Thanks-\nEveryone who keeps old games playable and mapped."));
    auto* feedback = controls::Label(this, QStringLiteral("lblFeedback"), QRect(8, 152, 297, 57),
                                     QStringLiteral("Found a level that will not load, or a byte written wrong? "
                                                    "Report it to the project with the steps that led there."),
                                     kGreenText);
    feedback->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    feedback->setWordWrap(true);
    controls::Label(this, QStringLiteral("lblWeb"), QRect(8, 208, 297, 17),
                    QStringLiteral("Home: the Mossgrove project's own repository"), kBlueText);
}

}  // namespace mossgrove
