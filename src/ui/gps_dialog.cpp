#include "ui/gps_dialog.h"

#include "ui/keyfilter.h"

#include <QRadioButton>

namespace pttprog {

GpsDialog::GpsDialog(RadioAccess& access, QWidget* parent)
    : ProgrammingDialog(access, parent) {
    setObjectName(QStringLiteral("GpsDialog"));
    SetUpFixedDialog(this, tr("GPS设置"), {559, 291}, {525, 312});

    const QFont labelFont = SongtiFont(23);
    const QFont boxFont = SongtiFont(19);
    constexpr int kAddressLength = 25;
    constexpr int kTerminalLength = 15;
    offButton = addModeButton("offButton", tr("关"), {28, 19, 68, 20});
    pocButton = addModeButton("pocButton", tr("POC开"), {151, 19, 96, 20});
    serverButton = addModeButton("serverButton", tr("第三方服务器开"), {284, 19, 199, 20});
    offButton->setChecked(true);
    serverAddressLabel =
        AddLabel("serverAddressLabel", tr("GPS服务器地址     :"), {18, 61, 223, 23}, labelFont);
    serverAddressBox =
        AddBox("serverAddressBox", serverAddressLabel, {226, 61, 324, 27}, boxFont, kAddressLength);
    serverPortLabel = AddLabel("serverPortLabel", tr("GPS服务器端口     :"), {18, 102, 223, 23}, labelFont);
    serverPortBox =
        AddBox("serverPortBox", serverPortLabel, {226, 102, 324, 27}, boxFont, radio::kGpsPortMaxDigits);
    phoneLabel = AddLabel("phoneLabel", tr("终端手机号(设备ID):"), {18, 142, 221, 23}, labelFont);
    phoneBox = AddBox("phoneBox", phoneLabel, {226, 142, 324, 27}, boxFont, kTerminalLength);
    terminalIdLabel = AddLabel("terminalIdLabel", tr("终端注册(终端ID)  :"), {18, 182, 222, 23}, labelFont);
    terminalIdBox = AddBox("terminalIdBox", terminalIdLabel, {226, 182, 324, 27}, boxFont, kTerminalLength);
    enableServerBoxes(false);
    writeButton = AddButton("writeButton", tr("写入"), {64, 233, 57, 40}, boxFont);
    readButton = AddButton("readButton", tr("读取"), {371, 233, 57, 40}, boxFont);

    SetTabOrder({serverAddressBox, serverPortBox, phoneBox, writeButton, readButton, terminalIdBox, offButton,
                 pocButton, serverButton});
    InstallKeyFilter(Printable(), this, {serverAddressBox, phoneBox, terminalIdBox});
    InstallKeyFilter(DigitsOnly(), this, {serverPortBox});
    // However the button gets checked: a click, the arrow keys, an accessibility action, a read.
    connect(serverButton, &QRadioButton::toggled, this, &GpsDialog::serverModeToggled);
    connect(writeButton, &QPushButton::clicked, this, &GpsDialog::writeGps);
    connect(readButton, &QPushButton::clicked, this, &GpsDialog::readGps);
}

GpsDialog::~GpsDialog() = default;

QRadioButton* GpsDialog::addModeButton(const char* name, const QString& caption, const QRect& bounds) {
    auto* button = AddControl<QRadioButton>(this, name, bounds, SongtiFont(24));
    button->setText(caption);
    return button;
}

void GpsDialog::enableServerBoxes(bool enabled) {
    for (QLineEdit* box : {serverAddressBox, serverPortBox, phoneBox, terminalIdBox})
        box->setEnabled(enabled);
}

void GpsDialog::serverModeToggled(bool checked) {
    enableServerBoxes(checked);
    if (checked)
        serverAddressBox->setFocus();
}

radio::GpsMode GpsDialog::chosenMode() const {
    if (offButton->isChecked())
        return radio::GpsMode::Off;
    if (pocButton->isChecked())
        return radio::GpsMode::Poc;
    return radio::GpsMode::Server;
}

// A mode found in the radio is selected as a click would select it, boxes included.
void GpsDialog::selectMode(radio::GpsMode mode) {
    QRadioButton* button = mode == radio::GpsMode::Off   ? offButton
                           : mode == radio::GpsMode::Poc ? pocButton
                                                         : serverButton;
    button->setChecked(true);
}

radio::GpsServer GpsDialog::typedServer() const {
    return {serverAddressBox->text(), serverPortBox->text(), phoneBox->text(), terminalIdBox->text()};
}

// Texts read in modes off and POC still appear, in the disabled boxes.
void GpsDialog::fill(const radio::GpsServer& read) {
    serverAddressBox->setText(read.address);
    serverPortBox->setText(read.port);
    phoneBox->setText(read.phone);
    terminalIdBox->setText(read.terminalId);
}

void GpsDialog::readGps() {
    RunRead(readButton, [this](Link& link) {
        return radio::ReadGpsSteps(
            link, [this](radio::GpsMode mode) { selectMode(mode); },
            [this](const radio::GpsServer& read) { fill(read); });
    });
}

// The boxes are sent only in server mode, and refused before the port opens when the radio
// could not store them as typed. Server mode needs a server: the boxes are emptied at each
// showing while the mode stays, and the radio would report to no one.
void GpsDialog::writeGps() {
    const radio::GpsMode mode = chosenMode();
    const radio::GpsServer server = typedServer();
    const bool serverGiven =
        mode != radio::GpsMode::Server || (!server.address.isEmpty() && !server.port.isEmpty());
    RunWrite(writeButton, msg::kWritePrecheck, serverGiven, radio::RefuseGpsInput(mode, server),
             [mode, server](Link& link) { return radio::WriteGpsSteps(link, mode, server); });
}

} // namespace pttprog
