// The status line through the real window while Open ROM and Reload GFX
// render the metatile strip: every text it is given, in order.

#include "support/TestSupport.h"

#include <QAction>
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

class TileStripStatusTest : public QObject {
    Q_OBJECT
private slots:
    void init() { h = std::make_unique<EditorHarness>(); }
    void cleanup() { h.reset(); }

    void reloadSetsItsStatusTextsInOrder();

private:
    const QImage& strip() const { return h->editor->Graphics().TileStrip; }
    void reload() { h->editor->Action(QStringLiteral("mnuReloadGFX"))->trigger(); }

    std::unique_ptr<EditorHarness> h;
};

void TileStripStatusTest::reloadSetsItsStatusTextsInOrder() {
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

QTEST_MAIN(TileStripStatusTest)
#include "tst_tile_strip_status.moc"
