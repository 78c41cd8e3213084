#pragma once
// What a screen reader learns of a picture the user works in with the keyboard
// (the level canvas, the tile palette): its accessible name, and as its value
// the cell under the keyboard and the metatile there, which the view announces
// whenever it changes.

#include <QAccessibleWidget>

namespace mossgrove {

class PictureBox;

class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(PictureBox* picture);

    QString text(QAccessible::Text kind) const override;

    // Lets Qt's accessibility build this interface for every picture that describes itself.
    static void Install();

private:
    PictureBox* picture() const;
};

}  // namespace mossgrove
