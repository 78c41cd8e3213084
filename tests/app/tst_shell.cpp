// The editor's shell driven through the real window: the state after start-up,
// Advanced View, the quit question, Close ROM, every way "Open ROM..." can end
// (with files that are not a good ROM: empty, cut short, a folder, a pipe, a
// link, a name with spaces, a file gone before it is opened), and the About box.

#include "support/FileSupport.h"
#include "support/TestSupport.h"

#include "app/Mnemonics.h"
#include "views/canvas/LevelCanvas.h"
#include "views/widgets/PictureBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

using namespace mossgrove;
using namespace mossgrove::test;

namespace {

// Status text of a fresh window. The open table expects it after every failed open that must leave
// the window as it was.
const QString kStartStatus = QStringLiteral("Tadaaaaa! ...what?");
// Exact message expected whenever "Open ROM..." is used while a ROM is open. The rows expect it
// both when a file is chosen and when the dialog is cancelled, and in each case the file dialog is
// still asked once.
const QString kAlreadyOpen = QStringLiteral("You already have a rom open.");

// Disabled by every start-up run and enabled by a successful open.
const QStringList kEditingControls = {
    QStringLiteral("DrawSprites"), QStringLiteral("CMDlvlread"),    QStringLiteral("CMDlvlwrite"),
    QStringLiteral("PicEditor"),   QStringLiteral("CMDBlankLevel"), QStringLiteral("CMDrefresh"),
    QStringLiteral("CMDTsaEdit"),  QStringLiteral("CMDSaveTSA"),    QStringLiteral("HStsa1"),
    QStringLiteral("HStsa2"),      QStringLiteral("HStsa3"),        QStringLiteral("HStsa4"),
    QStringLiteral("mnuReloadGFX"), QStringLiteral("mnuCut"),     QStringLiteral("mnuCopy"),
    QStringLiteral("mnuPaste"),    QStringLiteral("mnuDelete"),     QStringLiteral("mnuSelectAll"),
    QStringLiteral("mnuCloseROM"), QStringLiteral("mnuPlayLevel"),  QStringLiteral("mnuPlayInEmulator"),
    // The header panel's fields.
    QStringLiteral("InLevelMusic"), QStringLiteral("BallXSetting"), QStringLiteral("BallYSetting"),
    QStringLiteral("Ball2XSetting"), QStringLiteral("Ball2YSetting"), QStringLiteral("SnoopyXPos"),
    QStringLiteral("SnoopyYPos"),  QStringLiteral("NoOfBalls"),     QStringLiteral("Combo2"),
    QStringLiteral("PowerUpX"),    QStringLiteral("PowerUpY"),      QStringLiteral("BallSkip"),
    QStringLiteral("SnoopyFl"),    QStringLiteral("PwrUpOff"),      QStringLiteral("BlankHeader")};
// Disabled only by the first start-up run.
const QStringList kTileChoosers = {QStringLiteral("PicTileBox"), QStringLiteral("ManualTileNo")};
// Disabled at 1x, the zoom of a new window.
const QStringList kZoomOutItems = {QStringLiteral("mnuZoomOut"), QStringLiteral("mnuActualSize")};

// Every named control of the window and every named menu item.
const QStringList kAllControls = {
    QStringLiteral("PicEditor"),     QStringLiteral("CMDBlankLevel"),  QStringLiteral("HScroll1"),
    QStringLiteral("CMDlvlread"),    QStringLiteral("CMDlvlwrite"),    QStringLiteral("CMDrefresh"),
    QStringLiteral("DrawSprites"),   QStringLiteral("picTilePreview"), QStringLiteral("Label4"),
    QStringLiteral("Label1"),        QStringLiteral("ManualTileNo"),   QStringLiteral("PicTileBox"),
    QStringLiteral("Label2"),        QStringLiteral("InLevelMusic"),   QStringLiteral("Label7"),
    QStringLiteral("Label5"),        QStringLiteral("BallXSetting"),   QStringLiteral("BallYSetting"),
    QStringLiteral("Label6"),        QStringLiteral("Ball2XSetting"),  QStringLiteral("Ball2YSetting"),
    QStringLiteral("Label9"),        QStringLiteral("SnoopyXPos"),     QStringLiteral("SnoopyYPos"),
    QStringLiteral("NoOfBalls"),     QStringLiteral("Label3"),         QStringLiteral("Combo2"),
    QStringLiteral("Label8"),        QStringLiteral("PowerUpX"),       QStringLiteral("PowerUpY"),
    QStringLiteral("BallSkip"),      QStringLiteral("SnoopyFl"),       QStringLiteral("PwrUpOff"),
    QStringLiteral("BlankHeader"),   QStringLiteral("CMDTsaEdit"),     QStringLiteral("CMDSaveTSA"),
    QStringLiteral("PicTSAEdit"),    QStringLiteral("lblTSA1"),        QStringLiteral("lblTSA2"),
    QStringLiteral("HStsa1"),        QStringLiteral("HStsa2"),         QStringLiteral("lblTSA3"),
    QStringLiteral("lblTSA4"),       QStringLiteral("HStsa3"),         QStringLiteral("HStsa4"),
    QStringLiteral("StatusMan"),     QStringLiteral("Debugger"),       QStringLiteral("mnuOpenROM"),
    QStringLiteral("mnuCloseROM"),   QStringLiteral("mnuquit"),        QStringLiteral("mnuReloadGFX"),
    QStringLiteral("mnuDbgView"),    QStringLiteral("mnuHelp"),        QStringLiteral("mnuAbout")};

// Converting to RGB32 first means two images with the same pixels but different storage formats
// give the same text. Width, height and an MD5 of the pixel bytes let Snapshot compare a whole
// picture as one line.
QString ImageDigest(const QImage& image) {
    const QImage normal = image.convertToFormat(QImage::Format_RGB32);
    const QByteArray bits(reinterpret_cast<const char*>(normal.constBits()), normal.sizeInBytes());
    return QStringLiteral("%1x%2 %3")
        .arg(image.width())
        .arg(image.height())
        .arg(QString::fromLatin1(QCryptographicHash::hash(bits, QCryptographicHash::Md5).toHex()));
}

// Formats a rectangle as "x,y wxh", so QRect(0, 288, 409, 17) reads "0,288 409x17" in a snapshot
// difference.
QString Rect(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// Everything a user could see or the editor keeps, one line per item, so that
// a difference names the control it is in.
QStringList Snapshot(MainEditor& editor) {
    // One entry per line, so QCOMPARE on two snapshots points at the first item that differs.
    QStringList lines;
    // Only the size is used, with the origin set to zero, so moving the window on screen does not
    // change a snapshot.
    lines << QStringLiteral("window %1 title %2").arg(Rect(QRect(QPoint(), editor.size())), editor.windowTitle());
    lines << QStringLiteral("client %1").arg(Rect(editor.Client()->geometry()));
    // Unnamed direct children are called panel0, panel1, … in the order findChildren returns them,
    // so they still compare by position.
    int panel = 0;
    // Only the client's direct children are listed; widgets nested inside them do not get lines of
    // their own.
    for (QWidget* w : editor.Client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // isVisibleTo(client) rather than isVisible(), so a snapshot of a window that was never
        // shown still records which controls would show.
        QString line = QStringLiteral("%1 %2 enabled=%3 shown=%4 at %5")
                           .arg(w->objectName().isEmpty() ? QStringLiteral("panel%1").arg(panel++) : w->objectName(),
                                QString::fromLatin1(w->metaObject()->className()))
                           .arg(w->isEnabled())
                           .arg(w->isVisibleTo(editor.Client()))
                           .arg(Rect(w->geometry()));
        // The casts are tried one after another, not as alternatives, so a widget matching more
        // than one type gets each of those values appended.
        if (auto* label = qobject_cast<QLabel*>(w)) line += QStringLiteral(" text=") + label->text();
        if (auto* button = qobject_cast<QPushButton*>(w)) line += QStringLiteral(" text=") + button->text();
        if (auto* box = qobject_cast<QCheckBox*>(w)) line += QStringLiteral(" state=%1").arg(box->checkState());
        if (auto* bar = qobject_cast<QScrollBar*>(w)) line += QStringLiteral(" value=%1").arg(bar->value());
        if (auto* edit = qobject_cast<QLineEdit*>(w)) line += QStringLiteral(" text=") + edit->text();
        if (auto* list = qobject_cast<QComboBox*>(w)) line += QStringLiteral(" index=%1").arg(list->currentIndex());
        if (auto* log = qobject_cast<QPlainTextEdit*>(w)) line += QStringLiteral(" text=") + log->toPlainText();
        // Pictures are compared through ImageDigest, so a change of a single pixel changes the
        // line.
        if (auto* picture = qobject_cast<PictureBox*>(w)) line += QStringLiteral(" image=") + ImageDigest(picture->Image());
        lines << line;
    }
    // findChildren searches the whole tree, so menu actions are included; actions without a name
    // (such as separators) are skipped.
    for (QAction* action : editor.findChildren<QAction*>()) {
        if (action->objectName().isEmpty()) continue;
        lines << QStringLiteral("%1 enabled=%2 checked=%3").arg(action->objectName()).arg(action->isEnabled()).arg(action->isChecked());
    }
    lines << QStringLiteral("status ") + editor.Status();
    lines << QStringLiteral("log ") + editor.ActivityLog();
    const EditorState& s = editor.State();
    QStringList map;
    // The whole level map goes in as comma-separated byte values, so any painted cell shows up as
    // a difference.
    for (std::uint8_t b : editor.Model().Document().Map()) map << QString::number(b);
    lines << QStringLiteral("levelMap ") + map.join(u',');
    // Editor state that no widget shows directly: zoom cell size, the two ROM bases, the selected
    // tile and whether start-up finished.
    lines << QStringLiteral("cellSize %1 mapBase %2 headerBase %3 currentTile %4 startupDone %5")
                 .arg(editor.Canvas().Geometry().CellSize())
                 .arg(s.levelMapBase)
                 .arg(s.levelHeaderBase)
                 .arg(s.currentTile)
                 .arg(editor.StartupDone());
    lines << QStringLiteral("tileStrip ") + ImageDigest(editor.Graphics().TileStrip);
    return lines;
}

// Returns the sorted names of disabled named direct client children and named actions. Sorting
// makes the comparison independent of creation order, and any extra or missing name fails the
// QCOMPARE.
QStringList DisabledControls(MainEditor& editor) {
    QStringList disabled;
    for (QWidget* w : editor.Client()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty() && !w->isEnabled()) disabled << w->objectName();
    for (QAction* action : editor.findChildren<QAction*>())
        if (!action->objectName().isEmpty() && !action->isEnabled()) disabled << action->objectName();
    disabled.sort();
    return disabled;
}

// Takes the list by value and sorts that copy, so a concatenation of the constant lists can be
// passed in directly.
QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

// Actions are looked up first, so a name held by both an action and a widget yields the action. A
// null result means neither exists, which startupState reports as missing.
QObject* Control(MainEditor& editor, const QString& name) {
    if (QAction* action = editor.Action(name)) return action;
    return editor.Client()->findChild<QWidget*>(name);
}

// Expects the name to exist; the widget branch uses the cast result without a null check.
bool Enabled(MainEditor& editor, const QString& name) {
    QObject* control = Control(editor, name);
    if (auto* action = qobject_cast<QAction*>(control)) return action->isEnabled();
    return qobject_cast<QWidget*>(control)->isEnabled();
}

// Counts occurrences of needle in the log, used to count "Opened rom" entries.
int CountOf(const QString& haystack, const QString& needle) { return haystack.count(needle); }

// Flips bit 0x20 of one byte of a copy; on an ASCII letter that swaps its case, e.g. 'S' (0x53)
// becomes 's' (0x73), so the file differs from the ROM in exactly one identification byte.
QByteArray Spoiled(QByteArray bytes, int offset) {
    bytes[offset] = static_cast<char>(bytes[offset] ^ 0x20);  // the same letter in the other case
    return bytes;
}

// Finds every top-level widget named AboutForm. Counting them tells whether a second About made a
// new box or reused the open one.
QList<QWidget*> AboutBoxes() {
    QList<QWidget*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("AboutForm")) boxes << w;
    return boxes;
}

// Deleting rather than closing removes the boxes at once, so a box left open by one test does not
// change the counts in the next.
void DeleteAboutBoxes() {
    for (QWidget* w : AboutBoxes()) delete w;
}

// Records the question texts too.
class QuestionDialogs : public ScriptedDialogs {
public:
    // "title: text" of each yes/no question, in the order asked.
    QStringList questions;
    // Records the question, then lets ScriptedDialogs give the queued answer, so yesNoAnswers
    // still decides the outcome.
    bool AskYesNo(QWidget* parent, const QString& text, const QString& title) override {
        questions << title + QStringLiteral(": ") + text;
        return ScriptedDialogs::AskYesNo(parent, text, title);
    }
};

// How File > "Open ROM..." is tried: what came before, the file the dialog answers with, and
// what must follow. The file is made in a folder of its own, which opening must leave as it was.
enum class Before { Nothing, Opened, OpenedAndClosed };
// The kind of path the file dialog answers with; `name` and `bytes` refer to the OpenCase fields
// fileName and bytes.
enum class Chosen {
    Cancel,
    TheRom,       // the harness's demo ROM
    RomsFolder,   // the folder the demo ROM lies in
    File,         // `bytes` under `name`
    Folder,       // a folder called `name`
    Fifo,         // a named pipe called `name`
    Link,         // a symbolic link called `name` to a file holding `bytes`
    Missing,      // nothing called `name`
    Vanishing,    // the demo ROM's bytes under `name`, removed once the dialog closes
};
// OpenForWritingRefused makes the fault hook return EACCES on the Open operation; ReadFails makes
// every read return EIO.
enum class Fault { NoFault, OpenForWritingRefused, ReadFails };

// One row of the open table: how the test gets to the last open, what that open is given, and
// every outcome it checks.
struct OpenCase {
    const char* name;
    Before before;
    Chosen chosen;
    QByteArray bytes;
    QString fileName;
    Fault fault;
    // What follows.
    QString message;  // empty: no message; otherwise the text, or a part of it
    // True compares the whole message text; false only requires the text to contain `message`, for
    // texts that also hold a path or system error text.
    bool exactMessage;
    // Checked only when a message is expected.
    MessageIcon icon;
    // Also the expected enabled state of every control in kEditingControls after the open.
    bool romOpen;
    // Checked separately because a Close ROM does not disable them again. In the "cancel after
    // Close ROM" row they stay enabled.
    bool tileChoosersEnabled;
    int openedEntries;     // "Opened rom <path>. " lines in the log
    bool windowUnchanged;  // by the last open
    QString status;        // null: not checked beyond windowUnchanged
    // Counted by the fault hook over the whole last open, including the reads that identify the
    // game.
    int identReads;        // -1: not checked
};

// The demo ROM cut to `size` bytes (or filled up with zeros), with the game's identification in place.
QByteArray WithIdent(qsizetype size) {
    QByteArray bytes = DemoRomBytes();
    bytes.resize(size, '\0');
    if (size >= 0x13A) bytes.replace(0x134, 6, "SNOOPY");
    return bytes;
}

// Includes hidden and system entries, so a dotfile or pipe created by opening would also change
// the listing. Sorting by name makes two listings comparable.
QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

// Builds the table fresh on every call; openOutcomes_data uses it for the row names and
// openOutcomes for the row itself.
std::vector<OpenCase> OpenCases() {
    const auto I = MessageIcon::Information;
    const auto E = MessageIcon::Error;
    // Spoiling 0x134 or 0x139 breaks the first or sixth identification byte, and those rows expect
    // exactly 1 and 6 reads. So identification reads one byte at a time and stops at the first
    // mismatch. demo.left(0x137) keeps 3 of the 6 bytes and expects 4 reads, the last finding the
    // end of the file.
    const QByteArray demo = DemoRomBytes();
    const QString rom = QStringLiteral("rom.gb");
    // Rows with 0x980F bytes expect this text, while those with 0x9810 bytes open. The last byte
    // the load needs therefore lies at offset 0x980F.
    const QString tooShort = QStringLiteral("too short");
    // The system text for EIO. The read-error row expects it inside the message, because its fault
    // hook makes the first read return EIO.
    const QString ioError = QString::fromLocal8Bit(std::strerror(EIO));
    const QString readOnly = QStringLiteral("can be read but not written");
    const QString fileError = QStringLiteral("ROM file error.");
    using enum Before;
    using enum Chosen;
    using enum Fault;
    // clang-format off
    return {
        // name                                   before           chosen      bytes                       name                  fault                  message      exact  icon romOpen choosers opened unchanged status         identReads
        {"cancel before any choice",              Nothing,         Cancel,     {},                         {},                   NoFault,               {},          true,  I,   false,  false,   0,     true,     kStartStatus,  -1},
        {"wrong file at the first byte",          Nothing,         File,       Spoiled(demo, 0x134),       rom,                  NoFault,               kWrongRom,   true,  E,   false,  false,   0,     true,     kStartStatus,  1},
        {"wrong file at the sixth byte",          Nothing,         File,       Spoiled(demo, 0x139),       rom,                  NoFault,               kWrongRom,   true,  E,   false,  false,   0,     true,     kStartStatus,  6},
        {"too short for the title",               Nothing,         File,       demo.left(0x137),           rom,                  NoFault,               kWrongRom,   true,  E,   false,  false,   0,     true,     kStartStatus,  4},
        {"the right file",                        Nothing,         TheRom,     {},                         {},                   NoFault,               {},          true,  I,   true,   true,    1,     false,    kLoadedStatus, -1},
        {"second open",                           Opened,          File,       Spoiled(demo, 0x134),       rom,                  NoFault,               kAlreadyOpen, true, I,   true,   true,    1,     true,     kLoadedStatus, -1},
        {"cancel with a ROM open",                Opened,          Cancel,     {},                         {},                   NoFault,               kAlreadyOpen, true, I,   true,   true,    1,     true,     kLoadedStatus, -1},
        {"cancel after Close ROM",                OpenedAndClosed, Cancel,     {},                         {},                   NoFault,               {},          true,  I,   true,   true,    2,     false,    kLoadedStatus, -1},
        {"missing file",                          Nothing,         Missing,    {},                         "missing.gb",         NoFault,               {},          true,  I,   false,  false,   0,     true,     kStartStatus,  -1},
        {"the ROM's folder",                      Nothing,         RomsFolder, {},                         {},                   NoFault,               {},          true,  I,   false,  false,   0,     true,     kStartStatus,  -1},
        {"read-only",                             Nothing,         TheRom,     {},                         {},                   OpenForWritingRefused, readOnly,    false, E,   false,  false,   0,     true,     kStartStatus,  -1},
        {"too short for the graphics",            Nothing,         File,       demo.left(0x980F),          rom,                  NoFault,               tooShort,    false, E,   false,  false,   0,     true,     kStartStatus,  6},
        {"just long enough",                      Nothing,         File,       demo.left(0x9810),          rom,                  NoFault,               {},          true,  I,   true,   true,    1,     false,    kLoadedStatus, -1},
        {"read error while identifying",          Nothing,         TheRom,     {},                         {},                   ReadFails,             ioError,     false, E,   false,  false,   0,     false,    fileError,     1},
        // Files that are not a good ROM: each gets its outcome, and none crashes, blocks or creates a file.
        {"empty",                                 Nothing,         File,       {},                         rom,                  NoFault,               kWrongRom,   true,  E,   false,  false,   0,     true,     kStartStatus,  -1},
        {"0x133 bytes",                           Nothing,         File,       demo.left(0x133),           rom,                  NoFault,               kWrongRom,   true,  E,   false,  false,   0,     true,     kStartStatus,  -1},
        {"identification only",                   Nothing,         File,       WithIdent(0x13A),           rom,                  NoFault,               tooShort,    false, E,   false,  false,   0,     true,     kStartStatus,  -1},
        {"one byte short",                        Nothing,         File,       WithIdent(0x980F),          rom,                  NoFault,               tooShort,    false, E,   false,  false,   0,     true,     kStartStatus,  -1},
        {"exactly long enough",                   Nothing,         File,       WithIdent(0x9810),          rom,                  NoFault,               {},          true,  I,   true,   true,    1,     false,    kLoadedStatus, -1},
        {"4 MiB",                                 Nothing,         File,       WithIdent(4 * 1024 * 1024), rom,                  NoFault,               {},          true,  I,   true,   true,    1,     false,    kLoadedStatus, -1},
        {"a folder",                              Nothing,         Folder,     {},                         "folder.gb",          NoFault,               {},          true,  I,   false,  false,   0,     true,     kStartStatus,  -1},
        {"fifo",                                  Nothing,         Fifo,       {},                         "pipe.gb",            NoFault,               {},          true,  I,   false,  false,   0,     true,     kStartStatus,  -1},
        {"symbolic link to a good ROM",           Nothing,         Link,       demo,                       "link.gb",            NoFault,               {},          true,  I,   true,   true,    1,     false,    kLoadedStatus, -1},
        {"spaces and non-ASCII letters",          Nothing,         File,       demo,                       QStringLiteral("my rôm – Ärger.gb"), NoFault,   {},          true,  I,   true,   true,    1,     false,    kLoadedStatus, -1},
        {"missing, in a folder of its own",       Nothing,         Missing,    {},                         "nothing-here.gb",    NoFault,               {},          true,  I,   false,  false,   0,     true,     kStartStatus,  -1},
        {"removed between the dialog and the open", Nothing,       Vanishing,  demo,                       rom,                  NoFault,               {},          true,  I,   false,  false,   0,     true,     kStartStatus,  -1},
    };
    // clang-format on
}

}  // namespace

// Registers MessageIcon with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(mossgrove::MessageIcon)

class ShellTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, so About boxes never carry over.
    void cleanup() { DeleteAboutBoxes(); }

    void startupState();
    void helpDoesNothing();
    void advancedViewTwiceRestoresCompactView();
    void quitQuestion_data();
    void quitQuestion();
    void closeRomWithoutRom();
    void closeRomOnceAndTwice();
    void openOutcomes_data();
    void openOutcomes();
    void laterFailureNamesTheOpenFile();
    void aboutBox();
    void aboutBoxOutlivesMainWindow();
};

// A window straight after start-up, before any ROM is opened.
void ShellTest::startupState() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    // Waiting for exposure makes geometry and visibleRegion reflect a mapped window.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    for (const QString& name : kAllControls) QVERIFY2(Control(editor, name), qPrintable(name + " is missing"));
    // The exact set of disabled controls: everything that edits a ROM, the tile choosers, the
    // zoom-out items and Help.
    QCOMPARE(DisabledControls(editor),
             Sorted(kEditingControls + kTileChoosers + kZoomOutItems + QStringList{QStringLiteral("mnuHelp")}));

    QCOMPARE(editor.windowTitle(), QStringLiteral("Mossgrove v1.0"));
    QCOMPARE(editor.Status(), kStartStatus);
    QVERIFY(h.Find<QCheckBox>(QStringLiteral("DrawSprites"))->isChecked());
    QVERIFY(!editor.Rom().IsOpen());
    QVERIFY(h.dialogs.messages.empty());
    QCOMPARE(h.dialogs.questionsAsked, 0);
    QVERIFY(!h.Find<QWidget>(QStringLiteral("Debugger"))->isVisible());
    QVERIFY(editor.ActivityLog().startsWith(QStringLiteral("DBG: ")));
    QVERIFY(!editor.ActivityLog().contains(QStringLiteral("Opened rom")));

    // The design's menus and items, in order (a null string is a separator). The
    // editor's own additions may stand between them; the design's order holds.
    const QList<QStringList> designMenus = {
        {QStringLiteral("File"), QStringLiteral("Open ROM..."), QStringLiteral("Close ROM"), QString(), QStringLiteral("Exit")},
        {QStringLiteral("Edit"), QStringLiteral("Reload GFX"), QStringLiteral("Advanced View")},
        {QStringLiteral("Help"), QStringLiteral("Help"), QString(), QStringLiteral("About")}};
    // Each menu becomes its title followed by its item texts without mnemonics, with separators as
    // null strings.
    QList<QStringList> menus;
    for (QAction* top : editor.menuBar()->actions()) {
        QStringList items{WithoutMnemonic(top->text())};
        for (QAction* item : top->menu()->actions())
            items << (item->isSeparator() ? QString() : WithoutMnemonic(item->text()));
        menus << items;
    }
    // Tells whether `wanted` appears in `all` as a subsequence. A null string matches only a null
    // string, so a separator never matches an item with empty text. E.g. all = File, Open ROM...,
    // Recent, Close ROM, null, Exit holds wanted = File, Open ROM..., Close ROM, null, Exit.
    const auto inOrder = [](const QStringList& all, const QStringList& wanted) {
        qsizetype at = 0;
        for (const QString& item : wanted) {
            while (at < all.size() && !(all[at] == item && all[at].isNull() == item.isNull())) ++at;
            // Reaching the end means the item was not found. The post-increment starts the next
            // search after the match, so two equal wanted items need two entries.
            if (at++ == all.size()) return false;
        }
        return true;
    };
    QStringList titles;
    for (const QStringList& menu : menus) titles << menu.first();
    QVERIFY2(inOrder(titles, {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Help")}), qPrintable(titles.join(u',')));
    for (const QStringList& design : designMenus) {
        const auto menu = std::find_if(menus.begin(), menus.end(), [&](const QStringList& m) { return m.first() == design.first(); });
        QVERIFY(menu != menus.end());
        QVERIFY2(inOrder(*menu, design), qPrintable(menu->join(u'|')));
    }
    // Help must be the last menu, wherever the editor's own menus stand.
    QCOMPARE(menus.last().first(), QStringLiteral("Help"));
    QAction* help = editor.Action(QStringLiteral("mnuHelp"));
    QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
    QAction* advanced = editor.Action(QStringLiteral("mnuDbgView"));
    QVERIFY(advanced->isCheckable());
    QVERIFY(!advanced->isChecked());
    QVERIFY(!editor.AdvancedView());

    // Compact view: the client area ends with the status line, just below the header panel.
    QCOMPARE(editor.Client()->size(), QSize(409, 305));
    // 288 + 17 = 305, the client's height, so the status line is the last row of the compact
    // client area.
    QCOMPARE(h.Find<QLabel>(QStringLiteral("StatusMan"))->geometry(), QRect(0, 288, 409, 17));
    // The whole status line shows; nothing of the metatile editor below it does.
    QCOMPARE(h.Find<QLabel>(QStringLiteral("StatusMan"))->visibleRegion().boundingRect(), QRect(0, 0, 409, 17));
    // These metatile editor widgets lie below the client's bottom edge in compact view, so nothing
    // of them is visible.
    for (const char* name : {"CMDTsaEdit", "PicTSAEdit", "HStsa4"})
        QVERIFY2(h.Find<QWidget>(QLatin1String(name))->visibleRegion().isEmpty(), name);
    QCOMPARE(editor.minimumSize(), editor.maximumSize());
    // bottom() is y + height − 1, so this says the window ends exactly where the client area ends.
    QCOMPARE(editor.height(), editor.Client()->geometry().bottom() + 1);
    // Fixed size: it can be minimised but not maximised.
    QVERIFY(editor.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(editor.windowFlags() & Qt::WindowMaximizeButtonHint));

    const EditorState& state = editor.State();
    QVERIFY(editor.StartupDone());
    // 16 is the cell size of a new window at 1x zoom.
    QCOMPARE(editor.Canvas().Geometry().CellSize(), 16);
    QCOMPARE(state.levelMapBase, RomOffset{0x60AD});
    QCOMPARE(state.levelHeaderBase, RomOffset{0x7900});
    QCOMPARE(editor.Graphics().TileStrip.width(), 4080);
}

// F1 is the shortcut of the disabled Help item, so neither the key nor a direct trigger may change
// anything.
void ShellTest::helpDoesNothing() {
    EditorHarness h;
    h.editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.editor.get()));
    const QStringList before = Snapshot(*h.editor);
    QTest::keyClick(h.editor.get(), Qt::Key_F1);
    h.editor->Action(QStringLiteral("mnuHelp"))->trigger();  // disabled: Qt ignores it
    QCOMPARE(Snapshot(*h.editor), before);
    QVERIFY(h.dialogs.messages.empty());
    QVERIFY(AboutBoxes().isEmpty());
}

// Advanced View switched on and off again must give back exactly the compact window.
void ShellTest::advancedViewTwiceRestoresCompactView() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* status = h.Find<QLabel>(QStringLiteral("StatusMan"));
    QAction* toggle = editor.Action(QStringLiteral("mnuDbgView"));
    const QStringList compact = Snapshot(editor);
    const QRect compactFrame = editor.geometry();

    toggle->trigger();
    QVERIFY(toggle->isChecked());
    // 433 − 305 = 128 more rows. The status line moves by the same amount, from 288 to 416, so it
    // stays last.
    QCOMPARE(editor.Client()->size(), QSize(409, 433));
    QCOMPARE(status->geometry(), QRect(0, 416, 409, 17));
    QCOMPARE(editor.height(), editor.Client()->geometry().bottom() + 1);
    QCOMPARE(status->visibleRegion().boundingRect(), QRect(0, 0, 409, 17));
    for (const char* name : {"CMDTsaEdit", "PicTSAEdit", "HStsa4"})
        QVERIFY2(!h.Find<QWidget>(QLatin1String(name))->visibleRegion().isEmpty(), name);
    QCOMPARE(editor.Status(), kStartStatus);

    toggle->trigger();
    QVERIFY(!toggle->isChecked());
    // Only the frame size is compared, since the window manager may move the window.
    QCOMPARE(editor.geometry().size(), compactFrame.size());
    QCOMPARE(status->geometry(), QRect(0, 288, 409, 17));
    // A full snapshot, so any control or value left changed by the round trip fails here.
    QCOMPARE(Snapshot(editor), compact);
}

// Both ways of asking to quit, each with both answers.
void ShellTest::quitQuestion_data() {
    QTest::addColumn<bool>("fromExitMenu");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Exit, No") << true << false;
    QTest::newRow("Exit, Yes") << true << true;
    QTest::newRow("close button, No") << false << false;
    QTest::newRow("close button, Yes") << false << true;
}

// Uses its own QuestionDialogs rather than the harness so the exact question text can be checked.
void ShellTest::quitQuestion() {
    QFETCH(bool, fromExitMenu);
    QFETCH(bool, answer);
    QuestionDialogs dialogs;
    TempRom rom;
    MainEditor editor(dialogs);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // A ROM is opened first, so the test can check that quitting with a ROM open leaves its bytes
    // as they were and, on Yes, closes it.
    dialogs.fileAnswers.push_back(rom.Path());
    editor.Action(QStringLiteral("mnuOpenROM"))->trigger();
    QVERIFY(editor.Rom().IsOpen());
    const QStringList before = Snapshot(editor);

    // The answer must be queued before the action, because the question is asked during trigger()
    // or close().
    dialogs.yesNoAnswers.push_back(answer);
    if (fromExitMenu)
        editor.Action(QStringLiteral("mnuquit"))->trigger();
    else
        editor.close();

    // Exactly one question, with the same title and text for the Exit item and the close button.
    QCOMPARE(dialogs.questions, QStringList{QStringLiteral("Exit: Are you sure you want to quit?")});
    QVERIFY(dialogs.messages.empty());
    // Yes hides the window and closes the ROM; No leaves both, and the whole snapshot, as they
    // were.
    QCOMPARE(editor.isVisible(), !answer);
    QCOMPARE(editor.Rom().IsOpen(), !answer);
    if (!answer) QCOMPARE(Snapshot(editor), before);
    QCOMPARE(rom.Bytes(), rom.Original());
}

// The window is never shown here; Snapshot still works because it uses isVisibleTo.
void ShellTest::closeRomWithoutRom() {
    EditorHarness h;
    const QStringList before = Snapshot(*h.editor);
    // The menu item is greyed out; the handler itself still only resets.
    QVERIFY(!h.editor->Action(QStringLiteral("mnuCloseROM"))->isEnabled());
    // Calling the handler directly goes past the disabled action; with no ROM open it must change
    // nothing and show no message.
    h.editor->mnuCloseROM_Click();
    QCOMPARE(Snapshot(*h.editor), before);
    QVERIFY(h.dialogs.messages.empty());
}

// Close ROM releases the file but keeps the level, the graphics and the selection in memory.
void ShellTest::closeRomOnceAndTwice() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    h.Open();
    QVERIFY(editor.Rom().IsOpen());
    QCOMPARE(editor.Status(), kLoadedStatus);
    const QString logBefore = editor.ActivityLog();
    const QImage paletteBefore = h.Find<PictureBox>(QStringLiteral("PicTileBox"))->Image();
    // Puts tile 7 into map cell 5 and selects tile 42, so the checks after the close can see that
    // these survive.
    editor.Model().PaintCells({{5, 7}});
    editor.Model().SelectTile(42);

    QAction* closeRom = editor.Action(QStringLiteral("mnuCloseROM"));
    closeRom->trigger();
    QVERIFY(!editor.Rom().IsOpen());
    // Unlike after start-up, the tile choosers are not in this list: Close ROM leaves them
    // enabled.
    QCOMPARE(DisabledControls(editor), Sorted(kEditingControls + kZoomOutItems + QStringList{QStringLiteral("mnuHelp")}));
    // Close ROM adds no log line and leaves the status text as it was.
    QCOMPARE(editor.ActivityLog(), logBefore);
    QCOMPARE(editor.Status(), kLoadedStatus);
    QCOMPARE(h.Find<PictureBox>(QStringLiteral("PicTileBox"))->Image(), paletteBefore);
    // The level in memory stays, as the canvas shows it.
    QCOMPARE(editor.Model().Document().Map()[5], std::uint8_t{7});
    QCOMPARE(editor.State().currentTile, std::int16_t{42});
    QCOMPARE(editor.Graphics().TileStrip.width(), 4080);
    QVERIFY(!editor.AdvancedView());
    QVERIFY(h.dialogs.messages.empty());
    const QStringList once = Snapshot(editor);

    // A second close, with no ROM open, must not change the snapshot taken after the first.
    editor.mnuCloseROM_Click();  // the menu item is greyed out now
    QCOMPARE(Snapshot(editor), once);
    QVERIFY(h.dialogs.messages.empty());
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
}

// Each row carries only its index; openOutcomes fetches the row from a freshly built table.
void ShellTest::openOutcomes_data() {
    QTest::addColumn<int>("row");
    const std::vector<OpenCase> cases = OpenCases();
    for (std::size_t row = 0; row < cases.size(); ++row) QTest::newRow(cases[row].name) << int(row);
}

void ShellTest::openOutcomes() {
    QFETCH(int, row);
    // A copy of the row, so the temporary table can go at once.
    const OpenCase c = OpenCases()[std::size_t(row)];

    EditorHarness h;
    MainEditor& editor = *h.editor;

    // Earlier steps.
    if (c.before != Before::Nothing) h.Open();
    if (c.before == Before::OpenedAndClosed) editor.Action(QStringLiteral("mnuCloseROM"))->trigger();
    QVERIFY(h.dialogs.messages.empty());

    // The file the last open is given, in a folder of its own.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // For rows with an empty fileName this is just the folder's path, and it is not used.
    const QString made = folder.filePath(c.fileName);
    QString target;  // the path the dialog answers, null for a cancel
    switch (c.chosen) {
    case Chosen::Cancel: break;
    case Chosen::TheRom: target = h.rom.Path(); break;
    case Chosen::RomsFolder: target = h.rom.Folder(); break;
    case Chosen::File:
    case Chosen::Vanishing:
        QVERIFY(WriteAll(made, c.bytes));
        target = made;
        break;
    case Chosen::Folder:
        QVERIFY(QDir(folder.path()).mkdir(c.fileName));
        target = made;
        break;
    case Chosen::Fifo:
        // Opening a FIFO for reading can wait for a writer; the row checks that the open neither
        // blocks nor opens a ROM.
        QCOMPARE(::mkfifo(QFile::encodeName(made).constData(), 0600), 0);
        target = made;
        break;
    case Chosen::Link:
        QVERIFY(WriteAll(folder.filePath(QStringLiteral("target.gb")), c.bytes));
        // The link and its target share the folder; the target's bytes are checked afterwards as
        // well.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("target.gb")), made));
        target = made;
        break;
    case Chosen::Missing: target = made; break;
    }
    // Taken after the chosen entry was made and before the open, so only what the open itself
    // creates or removes can differ.
    const QStringList folderBefore = Listing(folder.path());
    // The file the log should name: a first open names the file chosen, a second the one open.
    const QString openedPath = c.before == Before::Nothing && c.chosen != Chosen::TheRom && c.romOpen ? target : h.rom.Path();

    // The hook counts reads for identReads and returns EACCES or EIO where the row's fault asks
    // for one, and 0 otherwise. Its second argument is not used.
    long reads = 0;
    editor.Model().SetRomFaultHook([&](RomIoOp op, long) {
        if (op == RomIoOp::Read) ++reads;
        if (c.fault == Fault::OpenForWritingRefused && op == RomIoOp::Open) return EACCES;
        if (c.fault == Fault::ReadFails && op == RomIoOp::Read) return EIO;
        return 0;
    });

    // Taken after the hook is set, so the snapshot reflects the window just before the last open.
    const QStringList before = Snapshot(editor);
    const std::size_t requestsBefore = h.dialogs.fileRequests.size();
    h.dialogs.fileAnswers.push_back(target);  // a null string cancels
    // Removes the file after the dialog has answered but before the editor opens it.
    if (c.chosen == Chosen::Vanishing) h.dialogs.afterChoice = [](const QString& path) { QFile::remove(path); };
    editor.Action(QStringLiteral("mnuOpenROM"))->trigger();

    // In every row, including those with a ROM already open, the file dialog is asked exactly
    // once.
    QCOMPARE(h.dialogs.fileRequests.size(), requestsBefore + 1);
    QCOMPARE(h.dialogs.fileRequests.back().title, QStringLiteral("Open ROM..."));

    // When no message is expected, the failure output shows the one that appeared.
    if (c.message.isEmpty()) {
        QVERIFY2(h.dialogs.messages.empty(), qPrintable(h.dialogs.LastMessage()));
    } else {
        QCOMPARE(h.dialogs.messages.size(), std::size_t{1});
        const ShownMessage& shown = h.dialogs.messages.front();
        if (c.exactMessage)
            QCOMPARE(shown.text, c.message);
        else
            QVERIFY2(shown.text.contains(c.message), qPrintable(shown.text));
        // Every message in the table is titled "Error", including kAlreadyOpen, which carries the
        // Information icon.
        QCOMPARE(shown.title, QStringLiteral("Error"));
        QCOMPARE(shown.icon, c.icon);
    }

    QCOMPARE(editor.Rom().IsOpen(), c.romOpen);
    // Each editing control must be enabled exactly when a ROM is open after this open.
    for (const QString& name : kEditingControls) QVERIFY2(Enabled(editor, name) == c.romOpen, qPrintable(name));
    for (const QString& name : kTileChoosers) QVERIFY2(Enabled(editor, name) == c.tileChoosersEnabled, qPrintable(name));
    // The exact log line, with path and CRLF, that each open leaves.
    const QString entry = QStringLiteral("Opened rom ") + openedPath + QStringLiteral(". \r\n");
    QCOMPARE(CountOf(editor.ActivityLog(), QStringLiteral("Opened rom ")), c.openedEntries);
    // Both counts being equal means every "Opened rom" entry names openedPath and nothing else.
    QCOMPARE(CountOf(editor.ActivityLog(), entry), c.openedEntries);
    if (c.windowUnchanged) QCOMPARE(Snapshot(editor), before);
    if (!c.status.isNull()) QCOMPARE(editor.Status(), c.status);
    // Rows with -1 do not check the read count.
    if (c.identReads >= 0) QCOMPARE(reads, long{c.identReads});

    // Opening reads only; no file is changed and none is created.
    QCOMPARE(h.rom.Bytes(), h.rom.Original());
    // The demo ROM's folder must still hold only rom.gb, so the open wrote no backup or temporary
    // file next to it.
    QCOMPARE(QDir(h.rom.Folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("rom.gb")});
    if (c.chosen == Chosen::Vanishing) {
        // For the removed file only its absence is checked; the rest of the folder may have
        // changed by the removal.
        QVERIFY(!QFile::exists(made));  // not created again
    } else {
        QCOMPARE(Listing(folder.path()), folderBefore);
    }
    // A chosen file must still hold exactly the bytes it was made with.
    if (c.chosen == Chosen::File) QCOMPARE(ReadAll(made), c.bytes);
    if (c.chosen == Chosen::Link) QCOMPARE(ReadAll(folder.filePath(QStringLiteral("target.gb"))), c.bytes);

    // A refused second open leaves the first file open, not the one just chosen.
    if (c.before == Before::Opened && c.chosen == Chosen::File) {
        // The hook is cleared first, so this read neither counts nor fails. Byte 0x134 still being
        // 'S' shows the first ROM is open, not the spoiled file, where that byte was 's'.
        editor.Model().SetRomFaultHook({});
        QCOMPARE(editor.Rom().ReadByte(0x134), std::uint8_t{'S'});
    }
}

// A read that fails after a refused second open must name the file that is
// actually open, not the path the refused open was given.
void ShellTest::laterFailureNamesTheOpenFile() {
    // Opens the demo ROM, then tries a second file that is refused because a ROM is already open.
    EditorHarness h;
    MainEditor& editor = *h.editor;
    h.Open();
    // The same bytes under another name, so only the path tells the two files apart.
    TempRom refused(DemoRomBytes(), QStringLiteral("other.gb"));
    h.Open(refused.Path());
    QCOMPARE(h.dialogs.LastMessage(), kAlreadyOpen);

    // From now on every read fails with EIO.
    editor.Model().SetRomFaultHook([](RomIoOp op, long) { return op == RomIoOp::Read ? EIO : 0; });
    // Reloading the graphics reads the open ROM, so it meets the injected error.
    editor.Action(QStringLiteral("mnuReloadGFX"))->trigger();
    // Two messages: the refusal of the second open, then the read error.
    QCOMPARE(h.dialogs.messages.size(), std::size_t{2});
    const ShownMessage& shown = h.dialogs.messages.back();
    QCOMPARE(shown.icon, MessageIcon::Error);
    QCOMPARE(shown.title, QStringLiteral("Error"));
    QVERIFY2(shown.text.contains(h.rom.Path()), qPrintable(shown.text));
    QVERIFY2(!shown.text.contains(refused.Path()), qPrintable(shown.text));
    QCOMPARE(editor.Status(), QStringLiteral("ROM file error."));
    // A failed read shows an error but does not close the ROM.
    QVERIFY(editor.Rom().IsOpen());
}

// The About box is a separate, non-blocking window, reused while open and made fresh once closed.
void ShellTest::aboutBox() {
    EditorHarness h;
    MainEditor& editor = *h.editor;
    editor.show();
    QAction* about = editor.Action(QStringLiteral("mnuAbout"));
    about->trigger();  // returns at once: the box does not block the editor

    QCOMPARE(AboutBoxes().size(), 1);
    QWidget* box = AboutBoxes().front();
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // With no parent it is a top-level window in its own right.
    QVERIFY(box->parentWidget() == nullptr);
    QCOMPARE(box->windowTitle(), QStringLiteral("About!"));
    QCOMPARE(box->size(), QSize(312, 227));
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QCOMPARE(box->windowType(), Qt::Tool);
    QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The dialog's background colour must be exactly RGB 0, 0, 68.
    QCOMPARE(box->palette().color(QPalette::Window), QColor(0, 0, 68));

    QCOMPARE(box->findChild<QLabel*>(QStringLiteral("lblName"))->text(), QStringLiteral("Mossgrove"));
    auto* complement = box->findChild<QLineEdit*>(QStringLiteral("txtComplement"));
    QCOMPARE(complement->text(), QStringLiteral("Here's your complementary text box. Have a nice day."));
    QVERIFY(!complement->isReadOnly());
    // Two lines: the heading and a credits line that must not be blank.
    const QStringList credits = box->findChild<QLabel*>(QStringLiteral("lblCredits"))->text().split(u'\n');
    QCOMPARE(credits.size(), 2);
    QCOMPARE(credits[0], QStringLiteral("-Special Thanks-"));
    QVERIFY(!credits[1].trimmed().isEmpty());
    for (const char* name : {"lblAuthor", "lblFeedback", "lblWeb"})
        QVERIFY2(!box->findChild<QLabel*>(QLatin1String(name))->text().trimmed().isEmpty(), name);

    // The editor goes on working while the box is open.
    editor.Action(QStringLiteral("mnuDbgView"))->trigger();
    QVERIFY(editor.AdvancedView());

    // A second About brings the same box forward.
    complement->setText(QStringLiteral("typed"));
    about->trigger();
    QCOMPARE(AboutBoxes().size(), 1);
    QCOMPARE(AboutBoxes().front(), box);
    QVERIFY(box->isVisible());
    QCOMPARE(complement->text(), QStringLiteral("typed"));

    // Once closed, About shows a fresh box.
    box->close();
    // The box is gone only after deferred deletes are processed, so closing it evidently schedules
    // its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(AboutBoxes().isEmpty());
    about->trigger();
    QCOMPARE(AboutBoxes().size(), 1);
    // The new box has the default text again, not "typed".
    QCOMPARE(AboutBoxes().front()->findChild<QLineEdit*>(QStringLiteral("txtComplement"))->text(),
             QStringLiteral("Here's your complementary text box. Have a nice day."));
    QVERIFY(h.dialogs.messages.empty());
}

// Quitting the editor with Yes leaves an open About box on screen.
void ShellTest::aboutBoxOutlivesMainWindow() {
    EditorHarness h;
    h.editor->show();
    h.editor->Action(QStringLiteral("mnuAbout"))->trigger();
    h.dialogs.yesNoAnswers.push_back(true);
    h.editor->Action(QStringLiteral("mnuquit"))->trigger();
    // On Yes the editor window is hidden.
    QVERIFY(!h.editor->isVisible());
    QCOMPARE(AboutBoxes().size(), 1);
    QWidget* box = AboutBoxes().front();
    QVERIFY(box->isVisible());
    // It counts as a window of its own, so the program runs on until it is closed.
    QVERIFY(box->testAttribute(Qt::WA_QuitOnClose));
}

// QTEST_MAIN creates the QApplication and runs every private slot in order; the .moc include is
// needed because ShellTest is declared with Q_OBJECT in this .cpp.
QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
