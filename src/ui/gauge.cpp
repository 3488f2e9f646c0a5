/*
 * Draws a progress bar for a value kept between a minimum and a maximum. Each setter stores its
 * value, then clamps the progress into the range, so narrowing the range later also pulls the
 * progress back in. Every change schedules a repaint. Painting fills the truncated percentage's
 * share of the inside and writes the percentage twice, the second time clipped to the bar.
 */
#include "ui/gauge.h"

#include <QPainter>
#include <algorithm>

namespace pttprog {

Gauge::Gauge(QWidget* parent)
    : QWidget(parent) {}

void Gauge::SetMinValue(int value) {
    minValue_ = value;
    ClampProgress();
}

void Gauge::SetMaxValue(int value) {
    maxValue_ = value;
    ClampProgress();
}

void Gauge::SetProgress(int value) {
    progress_ = value;
    ClampProgress();
}

void Gauge::SetForeColor(const QColor& color) {
    foreColor_ = color;
    update();
}

void Gauge::SetBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void Gauge::ClampProgress() {
    // When the minimum exceeds the maximum, nothing is clamped, because std::clamp is undefined
    // for a lower bound above the upper one.
    if (maxValue_ >= minValue_)
        progress_ = std::clamp(progress_, minValue_, maxValue_);
    update();
}

int Gauge::PercentDone() const {
    const qint64 range = qint64(maxValue_) - minValue_;
    if (range <= 0)
        return 0;
    // The result is truncated toward zero, for example min 0, max 3, progress 2 gives 200 / 3 =
    // 66.
    return int(100 * (qint64(progress_) - minValue_) / range);
}

QString Gauge::Text() const {
    return QString::asprintf("%d%%", PercentDone());
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(Qt::black);
    painter.drawRect(frame);

    const QRect inside = rect().adjusted(1, 1, -1, -1);
    QRect bar = inside;
    bar.setWidth(inside.width() * PercentDone() / 100);
    painter.fillRect(inside, backColor_);
    painter.fillRect(bar, foreColor_);

    // The text reads in the foreground colour over the empty part and in the background
    // colour where the bar runs under it.
    const QString text = Text();
    painter.setPen(foreColor_);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.setClipRect(bar);
    painter.setPen(backColor_);
    painter.drawText(inside, Qt::AlignCenter, text);
}

} // namespace pttprog
