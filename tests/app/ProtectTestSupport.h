#pragma once
// Pieces shared by the window tests of backups, patches and checksums.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "app/ProtectActions.h"
#include "model/backup/BackupStore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace mossgrove::test {

// Turns backups on as the program does, into `dataFolder`; the store stays the model's.
inline BackupStore* EnableBackups(MainEditor& editor, const QString& dataFolder) {
    auto store = std::make_unique<BackupStore>(dataFolder);
    BackupStore* kept = store.get();
    editor.Model().EnableBackups(std::move(store));
    return kept;
}

inline ProtectActions& Protect(MainEditor& editor) { return *editor.findChild<ProtectActions*>(); }

// Every text the status line is given, in order.
inline QStringList* RecordStatus(MainEditor& editor) {
    auto* texts = new QStringList;
    QObject::connect(&editor, &MainEditor::statusChanged, &editor, [texts](const QString& text) { *texts << text; });
    QObject::connect(&editor, &QObject::destroyed, [texts] { delete texts; });
    return texts;
}

inline void Click(const EditorHarness& h, const char* name) {
    auto* button = h.Find<QPushButton>(QLatin1String(name));
    QVERIFY2(button && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Reads level `level`, paints one of its cells with another metatile and
// writes it back with "Write To Level #", as a user does.
inline void EditAndWriteLevel(EditorHarness& h, int level, int cell = 5) {
    h.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(level);
    Click(h, "CMDlvlread");
    const LevelMap& map = h.editor->Model().Document().Map();
    const std::uint8_t was = map[cell];
    h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(was == 2 ? 3 : 2);
    QTest::mouseClick(h.Find<QWidget>(QStringLiteral("PicEditor")), Qt::LeftButton, {},
                      QPoint(16 * (cell % 9) + 8, 16 * (cell / 9) + 8));
    QVERIFY(map[cell] != was);
    Click(h, "CMDlvlwrite");
}

// Changes one quarter of metatile 42 and saves it with "Save Selected Tile".
inline void EditAndSaveTile(EditorHarness& h) {
    h.Find<QScrollBar>(QStringLiteral("ManualTileNo"))->setValue(42);
    Click(h, "CMDTsaEdit");
    QScrollBar* quarter = h.Find<QScrollBar>(QStringLiteral("HStsa2"));
    quarter->setValue(quarter->value() == 77 ? 78 : 77);
    Click(h, "CMDSaveTSA");
}

inline QByteArray WithByte(QByteArray bytes, qsizetype offset, char value) {
    bytes[offset] = value;
    return bytes;
}

}  // namespace mossgrove::test
