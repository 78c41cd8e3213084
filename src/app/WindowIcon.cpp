#include "app/WindowIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <memory>

namespace mossgrove {

namespace {

const QString kIconPath = QStringLiteral(":/mossgrove/mossgrove.png");

// Answers size questions from the known size and everything else from the
// icon Qt would have built, made on first use.
class DeferredFileIconEngine : public QIconEngine {
public:
    DeferredFileIconEngine(QString path, QSize size) : path_(std::move(path)), size_(size) {}

    QIconEngine* clone() const override { return new DeferredFileIconEngine(path_, size_); }
    QString key() const override { return QStringLiteral("DeferredFileIconEngine"); }
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        // Like Qt's own engine for one added file: its size, in the normal mode and off state.
        if (mode == QIcon::Normal && state == QIcon::Off) return {size_};
        return {};
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Loaded().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    QIcon& Loaded() {
        if (!loaded_) loaded_ = std::make_unique<QIcon>(path_);
        return *loaded_;
    }

    QString path_;
    QSize size_;
    std::unique_ptr<QIcon> loaded_;
};

}  // namespace

QIcon WindowIcon() { return QIcon(new DeferredFileIconEngine(kIconPath, kWindowIconSize)); }

}  // namespace mossgrove
