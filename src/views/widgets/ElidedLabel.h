#pragma once
// A one-line label for texts of any length in a box of fixed size (the status
// line): a text wider than the box is drawn cut with an ellipsis at its end, and
// then its tooltip holds the whole of it. text() and what a screen reader reads
// stay the whole text.

#include <QLabel>

namespace mossgrove {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // Whether the text is drawn cut now.
    bool Elided() const { return elided_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int EffectiveIndent() const;
    QRect TextArea() const;
    QString Shown() const;
    void FollowText();

    bool elided_ = false;
};

}  // namespace mossgrove
