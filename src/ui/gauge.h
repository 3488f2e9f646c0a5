#pragma once
// The progress gauge: a horizontal bar in the foreground colour over the background colour,
// with the percentage done centred on it as "n%".

#include <QColor>
#include <QString>
#include <QWidget>

namespace pttprog {

class Gauge : public QWidget {
    Q_OBJECT
public:
    explicit Gauge(QWidget* parent = nullptr);

    int MinValue() const { return minValue_; }
    int MaxValue() const { return maxValue_; }
    int Progress() const { return progress_; }
    // Progress is kept within MinValue..MaxValue, also when the range changes.
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetProgress(int value);

    QColor ForeColor() const { return foreColor_; }
    QColor BackColor() const { return backColor_; }
    void SetForeColor(const QColor& color);
    void SetBackColor(const QColor& color);

    // Truncated percentage of the range done; 0 for an empty range.
    int PercentDone() const;
    QString Text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ClampProgress();

    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 0;
    QColor foreColor_ = Qt::black;
    QColor backColor_ = Qt::white;
};

} // namespace pttprog
