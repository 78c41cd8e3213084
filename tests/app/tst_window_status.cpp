// The texts the window itself puts on its status line and log around what its
// views show: after start-up, while the canvas shows the blank level, and while
// Open ROM and Reload GFX render the metatile strip, every text in order.
// (The views on their own: tst_level_canvas, tst_tile_strip.)

#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// What the status line showed, text by text, including texts replaced before
// any paint: read off the StatusMan label each time the editor sets a status.
class StatusRecorder {
public:
    explicit StatusRecorder(MainEditor& editor) {
        const QLabel* label = editor.findChild<QLabel*>(QStringLiteral("StatusMan"));
        connection_ = QObject::connect(&editor, &MainEditor::statusChanged, [this, label](const QString&) {
            shown << label->text();
        });
    }
    ~StatusRecorder() { QObject::disconnect(connection_); }

    QStringList shown;

private:
    QMetaObject::Connection connection_;
};

}  // namespace

class WindowStatusTest : public QObject {
    Q_OBJECT
private slots:
    void init() { h = std::make_unique<EditorHarness>(); }
    void cleanup() { h.reset(); }

    void startupStatusAfterTheCanvasShowsTheBlankLevel();
    void reloadSetsItsStatusTextsInOrder();

private:
    const QImage& strip() const { return h->editor->Graphics().TileStrip; }
    void reload() { h->editor->Action(QStringLiteral("mnuReloadGFX"))->trigger(); }

    std::unique_ptr<EditorHarness> h;
};

void WindowStatusTest::startupStatusAfterTheCanvasShowsTheBlankLevel() {
    QVERIFY(h->Find<QCheckBox>("DrawSprites")->isChecked());
    QCOMPARE(h->editor->Status(), QStringLiteral("Tadaaaaa! ...what?"));
    QVERIFY(h->editor->ActivityLog().endsWith(QStringLiteral("Displaying level. \r\nDone. \r\n")));
}

void WindowStatusTest::reloadSetsItsStatusTextsInOrder() {
    {
        StatusRecorder status(*h->editor);
        h->Open();
        QCOMPARE(status.shown, QStringList({QStringLiteral("ROM loaded."), QStringLiteral("Loading Tiles From Rom..."),
                                            QStringLiteral("Painting Tile Toolbox..."),
                                            QStringLiteral("Reloaded GFX from rom")}));
    }
    QCOMPARE(strip().width(), 4096);

    h->editor->SetStatus(QStringLiteral("something else"));
    StatusRecorder status(*h->editor);
    reload();
    QCOMPARE(status.shown, QStringList({QStringLiteral("Loading Tiles From Rom..."),
                                        QStringLiteral("Painting Tile Toolbox..."),
                                        QStringLiteral("Reloaded GFX from rom")}));
    QCOMPARE(h->Find<QLabel>(QStringLiteral("StatusMan"))->text(), QStringLiteral("Reloaded GFX from rom"));
    QVERIFY(h->dialogs.messages.empty());
}

QTEST_MAIN(WindowStatusTest)
#include "tst_window_status.moc"
