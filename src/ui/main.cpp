/*
 * Builds the main window that writes and reads the radio's main parameter block. Its fields are
 * the dealer password, a serial port list, four IP octet boxes, account, password, a phone on/off
 * choice and an optional new dealer password. It also has buttons that open the other settings
 * dialogs. The window's own eventFilter watches the octet boxes, moving the focus on after three
 * digits and putting 0 back into a box left empty. Write and read each build a WindowJob, run it
 * through RunWindowExchange and drive Gauge1 through that exchange's steps. A click on the title
 * label queries the radio's version outside that job machinery.
 */
#include "ui/main.h"

#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "serial/serialports.h"
#include "ui/apn.h"
#include "ui/beizhu.h"
#include "ui/gauge.h"
#include "ui/gps.h"
#include "ui/keyfilter.h"
#include "ui/messagebox.h"
#include "ui/msg.h"
#include "ui/password.h"
#include "ui/window_exchange.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <optional>

namespace pttprog {

TForm1* Form1 = nullptr;

namespace {

constexpr QSize kOuterSize{493, 507};
constexpr QPoint kPosition{561, 218};
constexpr int kOctetDigits = 3;
constexpr int kOctetMaximum = 255;

// A null source falls back to UdevSerialPorts; a given source is used as it is.
std::shared_ptr<SerialPortSource> SystemPortsUnlessGiven(std::shared_ptr<SerialPortSource> ports) {
    return ports ? std::move(ports) : std::make_shared<UdevSerialPorts>();
}

// The form's own focus leaves through another control; a message box or a popup taking the
// focus for a while is no exit.
bool IsExit(const QFocusEvent& event) {
    // Losing focus to window activation or a popup is not treated as leaving, so a message box
    // appearing does not fill an octet box with 0.
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

} // namespace

TForm1::TForm1(MainWindowSetup setup)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , reference_(Form1, this)
    , link_(nullptr, std::move(setup.backend))
    , givenPorts_(std::move(setup.givenPorts))
    , ports_(SystemPortsUnlessGiven(std::move(setup.ports)))
    , traces_(std::move(setup.traces)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("CDMA写码"));
    setFont(SongtiFont(16));
    move(kPosition);
    KeepOuterSize(this, kOuterSize, true);

    // The order matters: ConnectHandlers and FormCreate use controls that CreateControls has made,
    // and the port list is filled only once its change signal is connected.
    CreateControls();
    SetTabOrder();
    InstallKeyFilters();
    ConnectHandlers();
    Button1->setFocus();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    const QFont labelFont = SongtiFont(21);
    const QFont dotFont = SongtiFont(19);
    const QFont boxFont = SongtiFont(19);
    const QFont formFont = font();

    // These lambdas bind this window, and for boxes and buttons the shared box font, to the
    // AddLabel, AddBox and AddButton helpers.
    const auto label = [this](const char* name, const QString& caption, const QRect& bounds,
                              const QFont& font) { return AddLabel(this, name, caption, bounds, font); };
    const auto box = [this, &boxFont](const char* name, const QString& accessibleName, const QRect& bounds,
                                      int maxLength) {
        return AddBox(this, name, accessibleName, bounds, boxFont, maxLength);
    };
    const auto button = [this, &boxFont](const char* name, const QString& caption, const QRect& bounds) {
        return AddButton(this, name, caption, bounds, boxFont);
    };
    constexpr int kNoLimit = 0;

    Label10 = label("Label10", QStringLiteral("CDMA公网对讲写码软件V2.2"), {80, 8, 277, 28}, YaheiFont(21));
    Label9 = label("Label9", QStringLiteral("经销商密码:"), {16, 48, 116, 21}, labelFont);
    Edit1 = box("Edit1", QStringLiteral("经销商密码"), {136, 48, 209, 27}, kNoLimit);
    ShowStarsForPassword(Edit1);
    Edit1->setText(QStringLiteral("470258"));
    Label1 = label("Label1", QStringLiteral("通讯端口  :"), {16, 88, 117, 21}, labelFont);
    ComboBox1 = AddControl<QComboBox>(this, "ComboBox1", {136, 88, 209, 27}, boxFont);
    ComboBox1->setAccessibleName(QStringLiteral("通讯端口"));
    ComboBox1->setEditable(false);

    Label6 = label("Label6", QStringLiteral("IP地址    :"), {16, 128, 119, 21}, labelFont);
    t1 = box("t1", QStringLiteral("IP地址 1"), {136, 128, 41, 27}, kOctetDigits);
    Label3 = label("Label3", QStringLiteral("."), {185, 136, 10, 19}, dotFont);
    t2 = box("t2", QStringLiteral("IP地址 2"), {192, 128, 41, 27}, kOctetDigits);
    Label4 = label("Label4", QStringLiteral("."), {240, 136, 10, 19}, dotFont);
    t3 = box("t3", QStringLiteral("IP地址 3"), {248, 128, 41, 27}, kOctetDigits);
    Label5 = label("Label5", QStringLiteral("."), {296, 160, 10, 19}, dotFont);
    t4 = box("t4", QStringLiteral("IP地址 4"), {304, 128, 41, 27}, kOctetDigits);
    // Each octet starts at 0, the same value OctetExit restores when a box is left empty.
    for (QLineEdit* octet : {t1, t2, t3, t4})
        octet->setText(QStringLiteral("0"));

    Label2 = label("Label2", QStringLiteral("账号      :"), {16, 168, 119, 21}, labelFont);
    t5 = box("t5", QStringLiteral("账号"), {136, 168, 209, 27}, 15);
    Label7 = label("Label7", QStringLiteral("密码      :"), {16, 208, 119, 21}, labelFont);
    t6 = box("t6", QStringLiteral("密码"), {136, 208, 209, 27}, 15);
    Label8 = label("Label8", QStringLiteral("电话      :"), {16, 248, 119, 21}, labelFont);

    GroupBox2 = AddControl<QGroupBox>(this, "GroupBox2", {136, 240, 209, 41}, formFont);
    RadioButton1 = AddControl<QRadioButton>(GroupBox2, "RadioButton1", {24, 16, 41, 17}, formFont);
    RadioButton1->setText(QStringLiteral("开"));
    RadioButton2 = AddControl<QRadioButton>(GroupBox2, "RadioButton2", {96, 16, 41, 17}, formFont);
    RadioButton2->setText(QStringLiteral("关"));
    RadioButton2->setChecked(true);

    CheckBox1 = AddControl<QCheckBox>(this, "CheckBox1", {24, 288, 201, 33}, labelFont);
    CheckBox1->setText(QStringLiteral("设置经销商新密码:"));
    t7 = box("t7", QStringLiteral("经销商新密码"), {232, 288, 113, 27}, 7);
    // The new dealer password box stays disabled until CheckBox1 is checked; see CheckBox1Click.
    t7->setEnabled(false);

    Label12 = label("Label12", QStringLiteral("进度:"), {24, 328, 53, 21}, labelFont);
    Gauge1 = AddControl<TGauge>(this, "Gauge1", {80, 328, 265, 25}, formFont);
    Gauge1->SetForeColor(Qt::blue);
    Gauge1->SetMaxValue(71);

    Button1 = button("Button1", QStringLiteral("写入"), {32, 376, 57, 41});
    Button2 = button("Button2", QStringLiteral("读取"), {152, 376, 57, 41});
    Button3 = button("Button3", QStringLiteral("清空"), {280, 376, 57, 41});
    Button4 = button("Button4", QStringLiteral("经销商设置"), {360, 72, 105, 41});
    Button5 = button("Button5", QStringLiteral("APN设置"), {360, 136, 105, 41});
    Button6 = button("Button6", QStringLiteral("GPS设置"), {360, 200, 105, 41});
    Button7 = button("Button7", QStringLiteral("URL设置"), {360, 264, 105, 41});
    Button8 = button("Button8", QStringLiteral("开机信息"), {360, 328, 105, 41});
    Button7->setVisible(false);
    Button8->setVisible(false);
    // Every button except Button3, which only clears boxes, is passed to MarkStartsExchange.
    for (QWidget* control :
         std::initializer_list<QWidget*>{Button1, Button2, Button4, Button5, Button6, Button7, Button8})
        MarkStartsExchange(control);
    TabStopOnCheckedButton({RadioButton1, RadioButton2});
}

// The group box itself takes no focus; its place in the order is taken by its radio buttons.
void TForm1::SetTabOrder() {
    // The namespace qualifier is needed because this member of the same name hides the free
    // SetTabOrder.
    pttprog::SetTabOrder({Button1, ComboBox1, t1,      t2,        t3,      t4,           t5,
                          t6,      Button2,   Button3, Edit1,     Button4, RadioButton1, RadioButton2,
                          t7,      Button5,   Button6, CheckBox1, Button7, Button8});
}

void TForm1::InstallKeyFilters() {
    // Octet boxes turn refused keys into backspaces, while the text boxes drop them.
    InstallKeyFilter(DigitsWithBackspace(), this, {t1, t2, t3, t4});
    InstallKeyFilter(Printable(), this, {t5, t6, t7, Edit1});
    // The window watches the octet boxes for key releases and focus loss, and Label10 for clicks;
    // both are handled in eventFilter below.
    for (QWidget* watched : std::initializer_list<QWidget*>{t1, t2, t3, t4, Label10})
        watched->installEventFilter(this);
}

void TForm1::ConnectHandlers() {
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    // The port list is rebuilt whenever the port source signals a change.
    connect(ports_.get(), &SerialPortSource::Changed, this, &TForm1::GetChange);
}

void TForm1::FormCreate() {
    EnumerateSerialPorts();
    PaintFormBackground(this);
}

void TForm1::EnumerateSerialPorts() {
    ComboBox1->clear();
    // Items come from ComposePortList over the given ports and the source's current ports. Each
    // item's tooltip is the source's description of it.
    ComboBox1->addItems(ComposePortList(givenPorts_, ports_->SerialPorts()));
    for (int i = 0; i < ComboBox1->count(); ++i)
        ComboBox1->setItemData(i, ports_->Description(ComboBox1->itemText(i)), Qt::ToolTipRole);
    // The first port is selected, or none (-1) when the list is empty.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

void TForm1::GetChange() {
    EnumerateSerialPorts();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == t1)
        return OctetBoxEvent(event, &TForm1::t1KeyUp, &TForm1::t1Exit);
    if (watched == t2)
        return OctetBoxEvent(event, &TForm1::t2KeyUp, &TForm1::t2Exit);
    if (watched == t3)
        return OctetBoxEvent(event, &TForm1::t3KeyUp, &TForm1::t3Exit);
    if (watched == t4)
        return OctetBoxEvent(event, &TForm1::t4KeyUp, &TForm1::t4Exit);
    // A click counts only on a left-button release inside the label, so pressing and then dragging
    // off the label does nothing.
    if (watched == Label10 && event->type() == QEvent::MouseButtonRelease) {
        const auto& release = static_cast<const QMouseEvent&>(*event);
        if (release.button() == Qt::LeftButton && Label10->rect().contains(release.position().toPoint()))
            Label10Click();
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm1::OctetBoxEvent(QEvent* event, void (TForm1::*keyUp)(int), void (TForm1::*exit)()) {
    if (event->type() == QEvent::KeyRelease) {
        const auto& release = static_cast<const QKeyEvent&>(*event);
        // Auto-repeat releases are ignored, so a held key acts only on its real release.
        if (!release.isAutoRepeat())
            (this->*keyUp)(release.key());
    } else if (event->type() == QEvent::FocusOut && IsExit(static_cast<const QFocusEvent&>(*event))) {
        (this->*exit)();
    }
    // Always returns false, so the box still handles every key release and focus change itself.
    return false;
}

// Each octet box hands the focus to the next one, and t4 hands it to the account box t5.
void TForm1::t1KeyUp(int key) {
    OctetKeyUp(t1, t2, key);
}
void TForm1::t2KeyUp(int key) {
    OctetKeyUp(t2, t3, key);
}
void TForm1::t3KeyUp(int key) {
    OctetKeyUp(t3, t4, key);
}
void TForm1::t4KeyUp(int key) {
    OctetKeyUp(t4, t5, key);
}

void TForm1::t1Exit() {
    OctetExit(t1);
}
void TForm1::t2Exit() {
    OctetExit(t2);
}
void TForm1::t3Exit() {
    OctetExit(t3);
}
void TForm1::t4Exit() {
    OctetExit(t4);
}

// A complete octet moves on to the next box, whose text is then selected so that typing
// replaces it; one above 255 is refused.
void TForm1::OctetKeyUp(QLineEdit* box, QLineEdit* next, int key) {
    // Tab is skipped because its release lands in the box the focus has just reached. With three
    // digits already there, acting on it would move the focus on again.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return;
    // This acts only at exactly three characters. For example, "25" stays, "192" moves on, and
    // "300" shows the range message and clears the box.
    if (box->text().size() != kOctetDigits)
        return;
    bool isNumber = false;
    const int value = box->text().toInt(&isNumber);
    if (isNumber && value <= kOctetMaximum) {
        // With a Tab focus reason, QLineEdit selects its whole text on entry, which lets typing
        // replace it.
        next->setFocus(Qt::TabFocusReason);
        return;
    }
    ShowMessage(this, msg::kOctetRange);
    // The cleared box gets its 0 back only when it is left, through OctetExit.
    box->clear();
}

void TForm1::OctetExit(QLineEdit* box) {
    if (box->text().isEmpty())
        box->setText(QStringLiteral("0"));
}

void TForm1::Button3Click() {
    // The dealer password Edit1 is cleared as well. The radio buttons and the check box are left
    // as they are.
    for (QLineEdit* box : {t1, t2, t3, t4, t5, t6, t7, Edit1})
        box->clear();
}

void TForm1::CheckBox1Click() {
    t7->setEnabled(CheckBox1->isChecked());
    // Unchecking also empties the new password, so no stale text remains when the box is enabled
    // again.
    if (!CheckBox1->isChecked())
        t7->clear();
}

// Closing while an exchange runs lets it finish and show its result first.
void TForm1::closeEvent(QCloseEvent* event) {
    // Ignoring the close event keeps the window open while PutOffCloseDuringExchange reports an
    // exchange.
    if (PutOffCloseDuringExchange(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Each settings button shows one global dialog through its exec().
void TForm1::Button4Click() {
    Form2->exec();
}
void TForm1::Button5Click() {
    Form4->exec();
}
void TForm1::Button6Click() {
    Form5->exec();
}
void TForm1::Button7Click() {
    Form3->exec();
}
void TForm1::Button8Click() {
    Form6->exec();
}

// ----- main parameter block -----

namespace {

// These are the gauge maximums for a write and a read. The steps functions report progress values
// against them.
constexpr int kWriteSteps = 3;
constexpr int kReadSteps = 2;

} // namespace

radio::MainSettings TForm1::MainBoxes() const {
    // Only RadioButton1's state is sent: checked means the phone is on, and anything else means
    // off.
    return {
        {t1->text(), t2->text(), t3->text(), t4->text()}, t5->text(), t6->text(), RadioButton1->isChecked()};
}

void TForm1::ShowMainValues(const radio::MainValues& values) {
    const std::array<QLineEdit*, 4> octets{t1, t2, t3, t4};
    for (size_t i = 0; i < octets.size(); ++i)
        octets[i]->setText(values.octets[i]);
    t5->setText(values.account);
    t6->setText(values.password);
    // When the read carries no phone state, the radio buttons keep their current choice.
    if (values.phoneOn)
        (*values.phoneOn ? RadioButton1 : RadioButton2)->setChecked(true);
}

namespace {

bool MainWriteBoxesGiven(const radio::MainSettings& settings, const std::optional<QString>& newDealer) {
    // Every octet and the password must have text, while the account may be empty.
    const bool octetsGiven = std::none_of(settings.octets.begin(), settings.octets.end(),
                                          [](const QString& octet) { return octet.isEmpty(); });
    // When no new dealer password is wanted the check passes; when one is wanted, the box must
    // have text.
    const bool newDealerGiven = !newDealer || !newDealer->isEmpty();
    return PortAndDealerPasswordGiven() && octetsGiven && !settings.password.isEmpty() && newDealerGiven;
}

} // namespace

// The gauge counts this exchange's steps from its first attempt on; a click refused before that
// leaves another exchange's gauge alone.
std::function<void(int)> TForm1::GaugeFrom(int steps) {
    // The int passed in is unused. Each attempt resets the gauge to 0 out of steps.
    return [this, steps](int) {
        Gauge1->SetMaxValue(steps);
        Gauge1->SetProgress(0);
    };
}

// Every value the write sends is taken here, once, checked, and sent as taken on every attempt.
void TForm1::Button1Click() {
    // ButtonBusy lasts until the click handler returns, including the early return after a failed
    // check.
    ButtonBusy busy(Button1, ButtonBusy::Focus::TakeBack);
    const radio::MainSettings settings = MainBoxes();
    // A new dealer password is sent only while CheckBox1 is checked.
    const std::optional<QString> newDealer =
        CheckBox1->isChecked() ? std::optional(t7->text()) : std::nullopt;
    if (!MainWriteBoxesGiven(settings, newDealer)) {
        ShowMessage(this, msg::kWritePrecheck);
        return;
    }
    const auto progress = [this](int value) { Gauge1->SetProgress(value); };
    WindowJob job;
    job.password = DealerPassword();
    // The refusal is computed now, from the same snapshot the steps will send.
    job.refusal = radio::RefuseMainInput(settings, newDealer);
    job.atAttemptStart = GaugeFrom(kWriteSteps);
    // The settings and new password are captured by value, so every attempt sends the same
    // snapshot.
    job.steps = [settings, newDealer, progress](Link& link) {
        return radio::WriteMainSteps(link, settings, newDealer, progress);
    };
    if (RunWindowExchange(this, job) == ExchangeOutcome::Succeeded)
        progress(0); // the success message has been closed
}

void TForm1::Button2Click() {
    // Unlike a write, the read checks the port and password before the button is marked busy.
    if (!PortAndDealerPasswordGiven()) {
        ShowMessage(this, msg::kReadPrecheck);
        return;
    }
    ButtonBusy busy(Button2, ButtonBusy::Focus::TakeBack);
    const auto progress = [this](int value) { Gauge1->SetProgress(value); };
    WindowJob job;
    job.password = DealerPassword();
    job.atAttemptStart = GaugeFrom(kReadSteps);
    // The lambda captures this, because ShowMainValues writes the values the read steps deliver
    // into the boxes.
    job.steps = [this, progress](Link& link) {
        return radio::ReadMainSteps(
            link, [this](const radio::MainValues& values) { ShowMainValues(values); }, progress);
    };
    if (RunWindowExchange(this, job) == ExchangeOutcome::Succeeded)
        progress(0); // the success message has been closed
}

// ----- firmware version -----

// Silent on every failure: only an answer is worth a message.
void TForm1::Label10Click() {
    // The click is refused while another exchange is running.
    if (ExchangeRunning())
        return; // the label takes no click meanwhile, like the buttons
    std::optional<QByteArray> answer;
    {
        // The inert state and the trace recorder last only for the query, so both end before any
        // message is shown.
        ExchangeInert inert;
        const ExchangeTraceRecorder trace(link_, traces_);
        answer = QueryVersion(link_, ChosenPort());
    }
    // A failed query shows nothing at all.
    if (answer)
        ShowMessage(this, FromRadioText(*answer));
    ClosePutOffWindows();
}

} // namespace pttprog
