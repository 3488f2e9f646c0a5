#include "ui/appearance.h"

#include "ui/keyfilter.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <vector>

namespace pttprog {

namespace {

QFont FontByName(const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// The frame is only known once the window manager has reparented the window, which happens
// after show; every move, resize or show looks again until a frame has been fitted.
class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QWidget* window, QSize outer, bool fixedSize)
        : QObject(window)
        , window_(window)
        , outer_(outer)
        , fixedSize_(fixedSize) {
        Apply(outer_);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && WatchesFor(event->type()))
            FitToFrame();
        return false;
    }

private:
    static bool WatchesFor(QEvent::Type type) {
        return type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
               type == QEvent::ActivationChange;
    }

    void FitToFrame() {
        const QSize frame = window_->frameGeometry().size() - window_->size();
        if (frame.isNull() || frame == fitted_)
            return;
        // A resizable window is fitted once; later sizes are the user's.
        if (!fixedSize_ && fitted_.isValid())
            return;
        fitted_ = frame;
        Apply(outer_ - frame);
    }

    void Apply(QSize client) {
        if (fixedSize_)
            window_->setFixedSize(client);
        else
            window_->resize(client);
    }

    QWidget* window_;
    QSize outer_;
    bool fixedSize_;
    QSize fitted_; // invalid until a frame has been seen
};

} // namespace

// The designed fonts are Windows fonts. Windows itself has them: a Windows whose language is not
// Chinese lists them by their English names, which come first. Elsewhere (Linux, and Wine, which
// sees the Linux fonts) a Song (Ming) typeface stands in for 宋体 ahead of the sans-serif
// Chinese fonts fontconfig would pick, and a Chinese sans-serif one for 微软雅黑, so that Latin
// and Chinese letters come from one font of the designed widths.
void SubstituteDesignFonts() {
    static const bool done = [] {
        QFont::insertSubstitutions(
            QStringLiteral("宋体"),
            {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                                   {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Zen Hei")});
        return true;
    }();
    Q_UNUSED(done);
}

QFont SongtiFont(int pixelSize) {
    SubstituteDesignFonts();
    return FontByName(QStringLiteral("宋体"), pixelSize);
}

QFont YaheiFont(int pixelSize) {
    SubstituteDesignFonts();
    return FontByName(QStringLiteral("微软雅黑"), pixelSize);
}

void PaintFormBackground(QWidget* form) {
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, QColor(91, 246, 61));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

void ShowStarsForPassword(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void SetUpFixedDialog(QWidget* dialog, const QString& caption, QSize client, QPoint position) {
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(client);
    dialog->move(position);
}

void KeepOuterSize(QWidget* window, QSize outer, bool fixedSize) {
    new OuterSizeKeeper(window, outer, fixedSize);
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, const QRect& bounds,
                 const QFont& font) {
    auto* label = AddControl<QLabel>(parent, name, bounds, font);
    label->setText(caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* AddBox(QWidget* parent, const char* name, const QString& accessibleName, const QRect& bounds,
                  const QFont& font, int maxLength) {
    auto* box = AddControl<QLineEdit>(parent, name, bounds, font);
    box->setAccessibleName(accessibleName);
    if (maxLength > 0)
        new TypingLimit(box, maxLength);
    return box;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds,
                       const QFont& font) {
    auto* button = AddControl<QPushButton>(parent, name, bounds, font);
    button->setText(caption);
    button->setAutoDefault(false);
    return button;
}

QString AccessibleNameFrom(const QString& labelCaption) {
    QString name = labelCaption.trimmed();
    if (name.endsWith(':'))
        name.chop(1);
    return name.trimmed();
}

void SetTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

} // namespace pttprog

namespace pttprog {

void TabStopOnCheckedButton(std::initializer_list<QRadioButton*> group) {
    const std::vector<QRadioButton*> buttons(group);
    const auto update = [buttons] {
        for (QRadioButton* button : buttons)
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton* button : buttons)
        QObject::connect(button, &QRadioButton::toggled, button, update);
    update();
}

} // namespace pttprog
