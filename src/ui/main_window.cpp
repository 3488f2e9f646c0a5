/*
 * Builds the window that edits the radio's main parameter block (four IP octets, account,
 * password, phone switch and an optional new dealer password) and opens the dialogs and the
 * station window, which all reach the radio through this window's chosen port, dealer password and
 * link. The constructor creates the controls, then sets the tab order, key filters and signal
 * connections, lists the ports, and creates the dialogs last because each one takes this window.
 * The port list is rebuilt whenever the port source reports a change, but only once no exchange
 * runs. The write and read buttons each fill a WindowJob and hand it to RunWindowExchange, which
 * resets the gauge at every attempt and moves it through the steps' progress callback. Clicking
 * the version label asks for the firmware version directly, outside that job machinery.
 */
#include "ui/main_window.h"

#include "protocol/codecs.h"
#include "protocol/messages.h"
#include "protocol/radio.h"
#include "serial/serialports.h"
#include "ui/apn_dialog.h"
#include "ui/boot_message_dialog.h"
#include "ui/dealer_password_dialog.h"
#include "ui/gauge.h"
#include "ui/gps_dialog.h"
#include "ui/keyfilter.h"
#include "ui/messagebox.h"
#include "ui/station_window.h"
#include "ui/url_dialog.h"
#include "ui/window_exchange.h"
#include "ui/window_placement.h"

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
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <array>
#include <optional>

namespace pttprog {

namespace {

constexpr QSize kOuterSize{493, 507};
constexpr QPoint kPosition{561, 218};
// An octet counts as complete at three digits, and octetKeyUp checks the value only then, so "25"
// stays in its box until the focus leaves or a third digit is typed.
constexpr int kOctetDigits = 3;
constexpr int kOctetMaximum = 255;

std::shared_ptr<SerialPortSource> SystemPortsUnlessGiven(std::shared_ptr<SerialPortSource> ports) {
    // The same source is later handed to the station window, so both windows list the same ports.
    return ports ? std::move(ports) : std::make_shared<SystemSerialPorts>();
}

// The width the closed list gives its entry's text.
int TextRoom(const QComboBox* box) {
    // Asks the style for the edit field's rectangle of a closed combo box, so the width leaves out
    // the frame and the drop-down arrow.
    QStyleOptionComboBox option;
    option.initFrom(box);
    return box->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
        .width();
}

// What the port is; a path too long for the box is shown whole above it.
QString PortToolTip(const QComboBox* box, const QString& path, const QString& description) {
    // A path that fits gets only its description as tip, which may be empty; a wider one gets the
    // path, plus the description on a second line when there is one.
    if (box->fontMetrics().horizontalAdvance(path) <= TextRoom(box))
        return description;
    return description.isEmpty() ? path : path + '\n' + description;
}

// The form's own focus leaves through another control; a message box or a popup taking the
// focus for a while is no exit.
bool IsExit(const QFocusEvent& event) {
    // Focus changes caused by window activation or a popup are not treated as leaving the box, so
    // an octet box is not refilled with "0" just because a message box appeared.
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

} // namespace

MainWindow::MainWindow(MainWindowSetup setup)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , link_(nullptr, std::move(setup.backend))
    , givenPorts_(std::move(setup.givenPorts))
    , ports_(SystemPortsUnlessGiven(std::move(setup.ports)))
    , traces_(std::move(setup.traces)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(tr("CDMA写码"));
    setFont(SongtiFont(16));
    move(kPosition);
    KeepOuterSize(this, kOuterSize, true);
    KeepOnScreen(this);

    // The steps run in this order: controls must exist before tab order, filters and connections,
    // and the port list is filled after connectHandlers so its index change also reaches the
    // tool-tip slot.
    createControls();
    orderTabStops();
    installKeyFilters();
    connectHandlers();
    writeButton->setFocus();
    listPortsAndPaint();
    createDialogs();
}

// The dialogs reach the radio through this window's port, dealer password and link.
void MainWindow::createDialogs() {
    // Each dialog is parented to this window, so Qt deletes it together with the window.
    dealerPasswordDialog = new DealerPasswordDialog(*this, this);
    urlDialog = new UrlDialog(*this, this);
    apnDialog = new ApnDialog(*this, this);
    gpsDialog = new GpsDialog(*this, this);
    bootMessageDialog = new BootMessageDialog(*this, this);
}

QString MainWindow::chosenPort() const {
    return portBox->currentText();
}

QString MainWindow::dealerPassword() const {
    return dealerPasswordBox->text();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls() {
    const QFont labelFont = SongtiFont(21);
    const QFont dotFont = SongtiFont(19);
    const QFont boxFont = SongtiFont(19);
    const QFont formFont = font();

    const auto label = [this](const char* name, const QString& caption, const QRect& bounds,
                              const QFont& font) { return AddLabel(this, name, caption, bounds, font); };
    const auto box = [this, &boxFont](const char* name, const QString& accessibleName, const QRect& bounds,
                                      int maxLength) {
        return AddBox(this, name, accessibleName, bounds, boxFont, maxLength);
    };
    const auto button = [this, &boxFont](const char* name, const QString& caption, const QRect& bounds) {
        return AddButton(this, name, caption, bounds, boxFont);
    };
    // Passed as the length limit for boxes whose text length is not capped here.
    constexpr int kNoLimit = 0;

    versionLabel = label("versionLabel", tr("CDMA公网对讲写码软件V2.2"), {80, 8, 277, 28}, YaheiFont(21));
    dealerPasswordLabel = label("dealerPasswordLabel", tr("经销商密码:"), {16, 48, 116, 21}, labelFont);
    dealerPasswordBox = box("dealerPasswordBox", tr("经销商密码"), {136, 48, 209, 27}, kNoLimit);
    ShowStarsForPassword(dealerPasswordBox);
    dealerPasswordBox->setText(QStringLiteral("470258"));
    portLabel = label("portLabel", tr("通讯端口  :"), {16, 88, 117, 21}, labelFont);
    portBox = AddControl<QComboBox>(this, "portBox", {136, 88, 209, 27}, boxFont);
    portBox->setAccessibleName(tr("通讯端口"));
    portBox->setEditable(false);
    // A change during an exchange would not reach it, only move its result under another port.
    MarkInertDuringExchange(portBox);

    ipLabel = label("ipLabel", tr("IP地址    :"), {16, 128, 119, 21}, labelFont);
    ipOctetBoxes[0] = box("ipOctetBox1", tr("IP地址 1"), {136, 128, 41, 27}, kOctetDigits);
    ipDotLabels[0] = label("ipDotLabel1", QStringLiteral("."), {185, 136, 10, 19}, dotFont);
    ipOctetBoxes[1] = box("ipOctetBox2", tr("IP地址 2"), {192, 128, 41, 27}, kOctetDigits);
    ipDotLabels[1] = label("ipDotLabel2", QStringLiteral("."), {240, 136, 10, 19}, dotFont);
    ipOctetBoxes[2] = box("ipOctetBox3", tr("IP地址 3"), {248, 128, 41, 27}, kOctetDigits);
    ipDotLabels[2] = label("ipDotLabel3", QStringLiteral("."), {296, 160, 10, 19}, dotFont);
    ipOctetBoxes[3] = box("ipOctetBox4", tr("IP地址 4"), {304, 128, 41, 27}, kOctetDigits);
    // The octets start at "0", the same value octetExit puts into a box left empty.
    for (QLineEdit* octet : ipOctetBoxes)
        octet->setText(QStringLiteral("0"));

    accountLabel = label("accountLabel", tr("账号      :"), {16, 168, 119, 21}, labelFont);
    accountBox = box("accountBox", tr("账号"), {136, 168, 209, 27}, 15);
    passwordLabel = label("passwordLabel", tr("密码      :"), {16, 208, 119, 21}, labelFont);
    passwordBox = box("passwordBox", tr("密码"), {136, 208, 209, 27}, 15);
    phoneLabel = label("phoneLabel", tr("电话      :"), {16, 248, 119, 21}, labelFont);

    phoneGroup = AddControl<QGroupBox>(this, "phoneGroup", {136, 240, 209, 41}, formFont);
    phoneOnButton = AddControl<QRadioButton>(phoneGroup, "phoneOnButton", {24, 16, 41, 17}, formFont);
    phoneOnButton->setText(tr("开"));
    phoneOffButton = AddControl<QRadioButton>(phoneGroup, "phoneOffButton", {96, 16, 41, 17}, formFont);
    phoneOffButton->setText(tr("关"));
    // Off is the default; showMainValues changes this choice only when the radio reports a phone
    // state.
    phoneOffButton->setChecked(true);

    newDealerPasswordCheck =
        AddControl<QCheckBox>(this, "newDealerPasswordCheck", {24, 288, 201, 33}, labelFont);
    newDealerPasswordCheck->setText(tr("设置经销商新密码:"));
    newDealerPasswordBox = box("newDealerPasswordBox", tr("经销商新密码"), {232, 288, 113, 27}, 7);
    // Stays disabled until the check box is ticked; newDealerPasswordToggled keeps the two in
    // step.
    newDealerPasswordBox->setEnabled(false);

    progressLabel = label("progressLabel", tr("进度:"), {24, 328, 53, 21}, labelFont);
    progressGauge = AddControl<Gauge>(this, "progressGauge", {80, 328, 265, 25}, formFont);
    progressGauge->SetForeColor(Qt::blue);
    progressGauge->SetMaxValue(71);

    writeButton = button("writeButton", tr("写入"), {32, 376, 57, 41});
    readButton = button("readButton", tr("读取"), {152, 376, 57, 41});
    clearButton = button("clearButton", tr("清空"), {280, 376, 57, 41});
    dealerPasswordButton = button("dealerPasswordButton", tr("经销商设置"), {360, 72, 105, 41});
    apnButton = button("apnButton", tr("APN设置"), {360, 136, 105, 41});
    gpsButton = button("gpsButton", tr("GPS设置"), {360, 200, 105, 41});
    urlButton = button("urlButton", tr("URL设置"), {360, 264, 105, 41});
    bootMessageButton = button("bootMessageButton", tr("开机信息"), {360, 328, 105, 41});
    stationButton = button("stationButton", tr("批量写码"), {360, 376, 105, 41});
    MarkStartsExchange(stationButton);
    urlButton->setVisible(false);
    bootMessageButton->setVisible(false);
    // The clear button is not in this list, since clearing the boxes sends nothing to the radio.
    for (QWidget* control :
         std::initializer_list<QWidget*>{writeButton, readButton, dealerPasswordButton, apnButton, gpsButton,
                                         urlButton, bootMessageButton})
        MarkStartsExchange(control);
    TabStopOnCheckedButton({phoneOnButton, phoneOffButton});
}

// The group box itself takes no focus; its place in the order is taken by its radio buttons.
void MainWindow::orderTabStops() {
    pttprog::SetTabOrder({writeButton,     portBox,           ipOctetBoxes[0],
                          ipOctetBoxes[1], ipOctetBoxes[2],   ipOctetBoxes[3],
                          accountBox,      passwordBox,       readButton,
                          clearButton,     dealerPasswordBox, dealerPasswordButton,
                          phoneOnButton,   phoneOffButton,    newDealerPasswordBox,
                          apnButton,       gpsButton,         newDealerPasswordCheck,
                          urlButton,       bootMessageButton, stationButton});
}

void MainWindow::installKeyFilters() {
    // The octet boxes take only digits and backspace from the keyboard; the other four boxes take
    // printable characters.
    InstallKeyFilter(DigitsWithBackspace(), this,
                     {ipOctetBoxes[0], ipOctetBoxes[1], ipOctetBoxes[2], ipOctetBoxes[3]});
    InstallKeyFilter(Printable(), this, {accountBox, passwordBox, newDealerPasswordBox, dealerPasswordBox});
    // These watched widgets are handled in eventFilter: the octet boxes for key release and focus
    // out, the version label for clicks.
    for (QWidget* watched : std::initializer_list<QWidget*>{ipOctetBoxes[0], ipOctetBoxes[1], ipOctetBoxes[2],
                                                            ipOctetBoxes[3], versionLabel})
        watched->installEventFilter(this);
}

void MainWindow::connectHandlers() {
    connect(writeButton, &QPushButton::clicked, this, &MainWindow::writeMainBlock);
    connect(readButton, &QPushButton::clicked, this, &MainWindow::readMainBlock);
    connect(clearButton, &QPushButton::clicked, this, &MainWindow::clearBoxes);
    connect(dealerPasswordButton, &QPushButton::clicked, this, &MainWindow::openDealerPasswordDialog);
    connect(apnButton, &QPushButton::clicked, this, &MainWindow::openApnDialog);
    connect(gpsButton, &QPushButton::clicked, this, &MainWindow::openGpsDialog);
    connect(urlButton, &QPushButton::clicked, this, &MainWindow::openUrlDialog);
    connect(bootMessageButton, &QPushButton::clicked, this, &MainWindow::openBootMessageDialog);
    connect(stationButton, &QPushButton::clicked, this, &MainWindow::openStationWindow);
    connect(newDealerPasswordCheck, &QCheckBox::toggled, this, &MainWindow::newDealerPasswordToggled);
    connect(ports_.get(), &SerialPortSource::Changed, this, &MainWindow::portsChanged);
    connect(portBox, &QComboBox::currentIndexChanged, this, &MainWindow::showChosenPortToolTip);
}

void MainWindow::listPortsAndPaint() {
    listSerialPorts();
    PaintFormBackground(this);
}

void MainWindow::listSerialPorts() {
    // Read before clear(), which would empty the current text.
    const QString previous = chosenPort();
    portBox->clear();
    portBox->addItems(ComposePortList(givenPorts_, ports_->SerialPorts()));
    for (int i = 0; i < portBox->count(); ++i) {
        const QString path = portBox->itemText(i);
        // Every entry keeps its own tip in ToolTipRole, and showChosenPortToolTip copies the
        // chosen entry's tip onto the box itself.
        portBox->setItemData(i, PortToolTip(portBox, path, ports_->Description(path)), Qt::ToolTipRole);
    }
    portBox->setCurrentIndex(portIndexToChoose(previous));
    showChosenPortToolTip();
}

// The chosen port stays chosen while it is listed. One that leaves is replaced by none: any
// other would program another radio, and the system gives a freed name to the next adapter
// plugged in, so the user chooses again. Until a port has been chosen, the first one is.
int MainWindow::portIndexToChoose(const QString& previous) {
    // Example: "/dev/ttyUSB0" chosen and still listed gives its index with chosenPortLost_ false;
    // if it vanished, -1 and chosenPortLost_ true. On the next rebuild nothing is chosen, so the
    // flag keeps the index at -1 rather than falling back to entry 0.
    if (!previous.isEmpty()) {
        const int index = portBox->findText(previous);
        chosenPortLost_ = index < 0;
        return index;
    }
    // With an empty list this gives -1 as well, so nothing is chosen.
    return chosenPortLost_ || portBox->count() == 0 ? -1 : 0;
}

void MainWindow::showChosenPortToolTip() {
    portBox->setToolTip(portBox->currentData(Qt::ToolTipRole).toString());
}

// The list changes after a running exchange, which has its port already.
void MainWindow::portsChanged() {
    WhenNoExchange(this, [this] { listSerialPorts(); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The watched object is matched against the four octet boxes by pointer, and its position
    // becomes the octet index.
    const auto octet = std::find(ipOctetBoxes.begin(), ipOctetBoxes.end(), watched);
    if (octet != ipOctetBoxes.end())
        return octetBoxEvent(event, static_cast<size_t>(octet - ipOctetBoxes.begin()));
    if (watched == versionLabel && event->type() == QEvent::MouseButtonRelease) {
        const auto& release = static_cast<const QMouseEvent&>(*event);
        // Only a left-button release inside the label counts as a click, so pressing and dragging
        // off the label asks nothing.
        if (release.button() == Qt::LeftButton && versionLabel->rect().contains(release.position().toPoint()))
            askFirmwareVersion();
    }
    // Every event still goes on to the base class, so the label and the boxes behave as usual.
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::octetBoxEvent(QEvent* event, size_t octet) {
    if (event->type() == QEvent::KeyRelease) {
        const auto& release = static_cast<const QKeyEvent&>(*event);
        // Auto-repeated releases are skipped, so a held key runs the octet check only once.
        if (!release.isAutoRepeat())
            octetKeyUp(octet, release.key());
    } else if (event->type() == QEvent::FocusOut && IsExit(static_cast<const QFocusEvent&>(*event))) {
        octetExit(octet);
    }
    // Returning false lets the box itself still receive every key and focus event.
    return false;
}

// A complete octet moves on to the next box, whose text is then selected so that typing
// replaces it; one above 255 is refused.
void MainWindow::octetKeyUp(size_t octet, int key) {
    QLineEdit* box = ipOctetBoxes[octet];
    // After the fourth octet, focus moves on to the account box.
    QLineEdit* next = octet + 1 < ipOctetBoxes.size() ? ipOctetBoxes[octet + 1] : accountBox;
    // A Tab press has already moved the focus, and its release arrives in the box that now holds
    // it; checking that box here could push the focus straight on past it.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return;
    // Example: "256" has three digits but exceeds 255, so the message shows and the box is
    // emptied; "255" moves on; "25" does nothing yet.
    if (box->text().size() != kOctetDigits)
        return;
    bool isNumber = false;
    const int value = box->text().toInt(&isNumber);
    if (isNumber && value <= kOctetMaximum) {
        // The Tab focus reason makes the line edit select all its text, so the next digits typed
        // replace the old octet.
        next->setFocus(Qt::TabFocusReason);
        return;
    }
    ShowMessage(this, msg::kOctetRange);
    box->clear();
}

void MainWindow::octetExit(size_t octet) {
    QLineEdit* box = ipOctetBoxes[octet];
    // Leaving a box empty puts "0" in it, so clearBoxes followed by leaving one box refills only
    // that box, and the write precheck still refuses the others.
    if (box->text().isEmpty())
        box->setText(QStringLiteral("0"));
}

void MainWindow::clearBoxes() {
    // This also clears the dealer password, so reading and writing are refused until it is typed
    // again; the phone choice and the new-password check box are kept.
    for (QLineEdit* box : {ipOctetBoxes[0], ipOctetBoxes[1], ipOctetBoxes[2], ipOctetBoxes[3], accountBox,
                           passwordBox, newDealerPasswordBox, dealerPasswordBox})
        box->clear();
}

void MainWindow::newDealerPasswordToggled() {
    newDealerPasswordBox->setEnabled(newDealerPasswordCheck->isChecked());
    // Unticking throws the typed text away, so a later tick starts with an empty box, which the
    // write precheck refuses.
    if (!newDealerPasswordCheck->isChecked())
        newDealerPasswordBox->clear();
}

// Closing while an exchange runs lets it finish and show its result first.
void MainWindow::closeEvent(QCloseEvent* event) {
    // When an exchange runs, the close is ignored for now and left to PutOffCloseDuringExchange.
    if (PutOffCloseDuringExchange(this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::openDealerPasswordDialog() {
    // Each dialog opens modally and is reused; it was built once in createDialogs.
    dealerPasswordDialog->exec();
}
void MainWindow::openApnDialog() {
    apnDialog->exec();
}
void MainWindow::openGpsDialog() {
    gpsDialog->exec();
}
void MainWindow::openUrlDialog() {
    urlDialog->exec();
}
void MainWindow::openBootMessageDialog() {
    bootMessageDialog->exec();
}

// The dealer still chooses the port and the dealer password here for reading a profile from a
// radio.
void MainWindow::openStationWindow() {
    // Built on first use and kept, so later clicks show the same window again with whatever state
    // it holds.
    if (!stationWindow)
        stationWindow = std::make_unique<StationWindow>(StationWindowSetup{this, givenPorts_, ports_});
    stationWindow->show();
    stationWindow->raise();
    stationWindow->activateWindow();
}

// ----- main parameter block -----

namespace {

// Gauge maximum for one write attempt, set by gaugeFrom; the read uses two steps.
constexpr int kWriteSteps = 3;
constexpr int kReadSteps = 2;

} // namespace

radio::MainSettings MainWindow::mainSettings() const {
    // The octets go on as the text typed into them, not as numbers; mainSettings does no checking.
    return {
        {ipOctetBoxes[0]->text(), ipOctetBoxes[1]->text(), ipOctetBoxes[2]->text(), ipOctetBoxes[3]->text()},
        accountBox->text(),
        passwordBox->text(),
        phoneOnButton->isChecked()};
}

void MainWindow::showMainValues(const radio::MainValues& values) {
    for (size_t i = 0; i < ipOctetBoxes.size(); ++i)
        ipOctetBoxes[i]->setText(values.octets[i]);
    accountBox->setText(values.account);
    passwordBox->setText(values.password);
    // An unset phoneOn leaves both radio buttons as they are.
    if (values.phoneOn)
        (*values.phoneOn ? phoneOnButton : phoneOffButton)->setChecked(true);
}

namespace {

bool MainWriteBoxesGiven(const RadioAccess& access, const radio::MainSettings& settings,
                         const std::optional<QString>& newDealer) {
    // Example: octets "10", "0", "0", "" fail. An absent new dealer password passes, while a
    // ticked but empty one fails. The password must not be empty; the account may be.
    const bool octetsGiven = std::none_of(settings.octets.begin(), settings.octets.end(),
                                          [](const QString& octet) { return octet.isEmpty(); });
    const bool newDealerGiven = !newDealer || !newDealer->isEmpty();
    return PortAndDealerPasswordGiven(access) && octetsGiven && !settings.password.isEmpty() &&
           newDealerGiven;
}

} // namespace

// The gauge counts this exchange's steps from its first attempt on; a click refused before that
// leaves another exchange's gauge alone.
std::function<void(int)> MainWindow::gaugeFrom(int steps) {
    // The attempt number passed in is ignored; every attempt sets the maximum again and starts the
    // bar at zero, so a retry does not go on from where the failed attempt stopped.
    return [this, steps](int) {
        progressGauge->SetMaxValue(steps);
        progressGauge->SetProgress(0);
    };
}

// Every value the write sends is taken here, once, checked, and sent as taken on every attempt.
void MainWindow::writeMainBlock() {
    // The write button is marked busy before the precheck, so a refused click also passes through
    // ButtonBusy.
    ButtonBusy busy(writeButton, ButtonBusy::Focus::TakeBack);
    const radio::MainSettings settings = mainSettings();
    const std::optional<QString> newDealer =
        newDealerPasswordCheck->isChecked() ? std::optional(newDealerPasswordBox->text()) : std::nullopt;
    if (!MainWriteBoxesGiven(*this, settings, newDealer)) {
        ShowMessage(this, msg::kWritePrecheck);
        return;
    }
    // Captured by value into the steps, so the gauge moves from the exchange's callbacks.
    const auto progress = [this](int value) { progressGauge->SetProgress(value); };
    WindowJob job;
    job.password = dealerPassword();
    // The refusal check gets the same settings and new password that the steps will send.
    job.refusal = radio::RefuseMainInput(settings, newDealer);
    job.atAttemptStart = gaugeFrom(kWriteSteps);
    job.steps = [settings, newDealer, progress](Link& link) {
        return radio::WriteMainSteps(link, settings, newDealer, progress);
    };
    job.newLogin = newDealer;
    if (RunWindowExchange(this, *this, job) == ExchangeOutcome::Succeeded)
        progress(0); // the success message has been closed
}

void MainWindow::readMainBlock() {
    // Here the check runs before the read button is marked busy.
    if (!PortAndDealerPasswordGiven(*this)) {
        ShowMessage(this, msg::kReadPrecheck);
        return;
    }
    ButtonBusy busy(readButton, ButtonBusy::Focus::TakeBack);
    const auto progress = [this](int value) { progressGauge->SetProgress(value); };
    WindowJob job;
    job.password = dealerPassword();
    job.atAttemptStart = gaugeFrom(kReadSteps);
    job.steps = [this, progress](Link& link) {
        // Values the radio returns go straight into the boxes through showMainValues.
        return radio::ReadMainSteps(
            link, [this](const radio::MainValues& values) { showMainValues(values); }, progress);
    };
    if (RunWindowExchange(this, *this, job) == ExchangeOutcome::Succeeded)
        progress(0); // the success message has been closed
}

// ----- firmware version -----

// Silent on every failure: only an answer is worth a message.
void MainWindow::askFirmwareVersion() {
    if (ExchangeRunning())
        return; // the label takes no click meanwhile, like the buttons
    std::optional<QByteArray> answer;
    {
        // Controls stay inert and the support trace is recorded only within this scope, so both
        // end before any message is shown.
        ExchangeInert inert;
        const ExchangeTraceRecorder trace(link_, traces_);
        answer = QueryVersion(link_, chosenPort());
    }
    // No answer shows nothing; a received answer is decoded as radio text and shown in lines.
    if (answer)
        ShowMessage(this, RadioLinesShown(FromRadioText(*answer)));
    // Runs work that was put off during the query, once the inert scope has ended.
    RunPutOff();
}

} // namespace pttprog
