# Precompiled headers: Qt's, GoogleTest's and the standard library's headers
# are most of what each file of ours costs to compile. One precompiled header
# per kind of target; the test suites, one executable each, reuse the one their
# support library builds instead of building their own.
#   mossgrove_precompile(TARGET KIND)   KIND: core, widgets, gtest or qtest
#   mossgrove_reuse_precompiled(TARGET HOST)

option(MOSSGROVE_PCH "Build with precompiled headers" ON)

set(MOSSGROVE_PCH_STD <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory>
    <optional> <set> <span> <string> <string_view> <utility> <variant> <vector>)
set(MOSSGROVE_PCH_CORE <QByteArray> <QByteArrayView> <QDir> <QFile> <QFileInfo> <QHash> <QList>
    <QObject> <QPoint> <QRect> <QSize> <QString> <QStringList> <QVariant>
    <QColor> <QImage> <QPainter> <QUndoCommand> <QUndoStack>)
set(MOSSGROVE_PCH_WIDGETS <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QKeyEvent>
    <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMenu> <QMenuBar> <QMouseEvent>
    <QPointer> <QPushButton> <QScrollArea> <QScrollBar> <QSpinBox> <QTimer> <QVBoxLayout> <QWidget>)

function(mossgrove_precompile target kind)
    if(NOT MOSSGROVE_PCH)
        return()
    endif()
    set(headers ${MOSSGROVE_PCH_STD} ${MOSSGROVE_PCH_CORE})
    if(kind STREQUAL "widgets" OR kind STREQUAL "qtest")
        list(APPEND headers ${MOSSGROVE_PCH_WIDGETS})
    endif()
    if(kind STREQUAL "qtest")
        list(APPEND headers <QtTest> <QSignalSpy>)
    elseif(kind STREQUAL "gtest")
        list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(mossgrove_reuse_precompiled target host)
    if(MOSSGROVE_PCH)
        target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
endfunction()
