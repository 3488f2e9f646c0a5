#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace pttprog {

namespace {

// Along one axis: a start that keeps the length inside, else the available start.
int StartWithin(int start, int length, int availableStart, int availableLength) {
    return std::max(availableStart, std::min(start, availableStart + availableLength - length));
}

// frame moved as little as it takes to lie inside available; one larger than available keeps its
// top left corner there, so that its title bar can be reached.
QRect MovedInside(QRect frame, QRect available) {
    frame.moveTo(StartWithin(frame.left(), frame.width(), available.left(), available.width()),
                 StartWithin(frame.top(), frame.height(), available.top(), available.height()));
    return frame;
}

// The window's frame around its client area; none before the window manager has framed it.
QMargins FrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The screen the window is mostly on: a designed position may lie on another screen than the
// primary one.
QScreen* ScreenOf(const QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center());
    return screen ? screen : window.screen();
}

class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window)
        : QObject(window)
        , window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show)
            Fit();
        else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && window_->isVisible() &&
                 FrameMargins(*window_) != fittedFrame_)
            Fit(); // the window manager has just framed it
        return false;
    }

private:
    void Fit() {
        QScreen* screen = ScreenOf(*window_);
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QMargins frame = FrameMargins(*window_);
        fittedFrame_ = frame;
        const QSize room = available.size().shrunkBy(frame);
        const QSize client = window_->size().boundedTo(room).expandedTo(window_->minimumSize());
        if (client != window_->size())
            window_->resize(client);
        const QRect outer(window_->frameGeometry().topLeft(), client.grownBy(frame));
        const QPoint inside = MovedInside(outer, available).topLeft();
        if (inside != outer.topLeft())
            window_->move(inside); // a window's position is its frame's
    }

    QWidget* window_;
    std::optional<QMargins> fittedFrame_;
};

} // namespace

void KeepOnScreen(QWidget* window) {
    new ScreenKeeper(window);
}

} // namespace pttprog
