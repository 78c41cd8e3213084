#pragma once
// Edit > "Tile Art...": a window beside the editor for drawing on the 8x8
// tile patterns, the current metatile's four or any one by number, enlarged.
// Left button: pencil; Shift+left: fill inside one pattern; right button or
// keys 1-4: pick a shade. "Save Pattern" writes the changed patterns as one
// undo step; the window says how many metatiles share each pattern shown.

#include "model/tileart/PatternDraft.h"

#include <QWidget>
#include <array>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace mossgrove {

class EditorModel;
class TileArtCanvas;
class ViewHost;

class TileArtWindow : public QWidget {
    Q_OBJECT
public:
    TileArtWindow(EditorModel& model, ViewHost& host, QWidget* parent);

    QRadioButton* MetatileMode;
    QRadioButton* PatternMode;
    QSpinBox* PatternNumber;
    TileArtCanvas* Canvas;
    QLabel* Preview;  // the current metatile as drawn, four times its size
    std::array<QPushButton*, 4> Shades{};
    QCheckBox* GridBox;
    QLabel* Usage;
    QPushButton* SaveButton;
    QPushButton* RevertButton;

    // The tile numbers shown: the current metatile's four, or the one chosen.
    std::vector<int> ShownTiles() const;
    int Shade() const { return shade_; }
    void SetShade(int shade);
    const PatternDraft& Draft() const { return draft_; }

    // Writes the changed patterns; false when nothing was written.
    bool SavePatterns();
    // Forgets the drawing and shows the patterns as stored.
    void Revert();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Reads the stored patterns and the metatile table again (keeping the drawing).
    void Reload();
    void ShowDrawing();
    void Press(Qt::MouseButton button, QPoint pixel, Qt::KeyboardModifiers modifiers);
    void Drag(QPoint pixel);
    // The tile under a game pixel of the canvas, and the pixel inside it; tile -1 outside.
    std::pair<int, QPoint> TileAt(QPoint pixel) const;

    EditorModel& model_;
    ViewHost& host_;
    PatternDraft draft_;
    std::vector<std::uint8_t> table_;
    std::array<int, 256> patternUsage_{};
    QButtonGroup* shadeGroup_ = nullptr;
    int shade_ = 3;
};

}  // namespace mossgrove
