/*
 * Builds a fixed-size GPS dialog with three mode buttons, four boxes (server address, port,
 * terminal phone, terminal ID) and write and read buttons. It starts in mode off with the boxes
 * disabled, and only the third mode enables them. Reading runs the radio's GPS read steps, which
 * pass the mode they find to SelectMode and the stored texts to Fill. Writing takes the chosen
 * mode and the box texts once and hands copies to the write steps, together with the refusal
 * RefuseGpsInput computes from them.
 */
#include "ui/gps.h"

#include "ui/keyfilter.h"

#include <QRadioButton>

namespace pttprog {

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent)
    : ProgrammingDialog(parent)
    , reference_(Form5, this) {
    setObjectName(QStringLiteral("Form5"));
    SetUpFixedDialog(this, QStringLiteral("GPS设置"), {559, 291}, {525, 312});

    const QFont labelFont = SongtiFont(23);
    const QFont boxFont = SongtiFont(19);
    // These lengths are passed to AddBox with each box: 25 for the address, 5 for the port and 15
    // for each terminal field.
    constexpr int kAddressLength = 25;
    constexpr int kPortLength = 5;
    constexpr int kTerminalLength = 15;
    RadioButton1 = AddModeButton("RadioButton1", QStringLiteral("关"), {28, 19, 68, 20});
    RadioButton2 = AddModeButton("RadioButton2", QStringLiteral("POC开"), {151, 19, 96, 20});
    RadioButton3 = AddModeButton("RadioButton3", QStringLiteral("第三方服务器开"), {284, 19, 199, 20});
    RadioButton1->setChecked(true);
    Label11 = AddLabel("Label11", QStringLiteral("GPS服务器地址     :"), {18, 61, 223, 23}, labelFont);
    t9 = AddBox("t9", Label11, {226, 61, 324, 27}, boxFont, kAddressLength);
    Label13 = AddLabel("Label13", QStringLiteral("GPS服务器端口     :"), {18, 102, 223, 23}, labelFont);
    t10 = AddBox("t10", Label13, {226, 102, 324, 27}, boxFont, kPortLength);
    Label16 = AddLabel("Label16", QStringLiteral("终端手机号(设备ID):"), {18, 142, 221, 23}, labelFont);
    t11 = AddBox("t11", Label16, {226, 142, 324, 27}, boxFont, kTerminalLength);
    Label1 = AddLabel("Label1", QStringLiteral("终端注册(终端ID)  :"), {18, 182, 222, 23}, labelFont);
    t12 = AddBox("t12", Label1, {226, 182, 324, 27}, boxFont, kTerminalLength);
    EnableServerBoxes(false);
    Button1 = AddButton("Button1", QStringLiteral("写入"), {64, 233, 57, 40}, boxFont);
    Button2 = AddButton("Button2", QStringLiteral("读取"), {371, 233, 57, 40}, boxFont);

    // Tab runs through address, port and phone, then both buttons, then the terminal ID box and
    // the three mode buttons.
    SetTabOrder({t9, t10, t11, Button1, Button2, t12, RadioButton1, RadioButton2, RadioButton3});
    // The port box accepts only digits, backspace and Enter and drops anything else. The other
    // three boxes accept codes 32 to 127 plus backspace, Enter and Ctrl+V.
    InstallKeyFilter(Printable(), this, {t9, t11, t12});
    InstallKeyFilter(DigitsOnly(), this, {t10});
    connect(RadioButton1, &QRadioButton::clicked, this, &TForm5::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TForm5::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TForm5::RadioButton3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
}

TForm5::~TForm5() = default;

QRadioButton* TForm5::AddModeButton(const char* name, const QString& caption, const QRect& bounds) {
    auto* button = AddControl<QRadioButton>(this, name, bounds, SongtiFont(24));
    button->setText(caption);
    return button;
}

void TForm5::EnableServerBoxes(bool enabled) {
    for (QLineEdit* box : {t9, t10, t11, t12})
        box->setEnabled(enabled);
}

void TForm5::RadioButton1Click() {
    EnableServerBoxes(false);
}

void TForm5::RadioButton2Click() {
    EnableServerBoxes(false);
}

void TForm5::RadioButton3Click() {
    EnableServerBoxes(true);
    // Focus goes to the address box, which has just been enabled.
    t9->setFocus();
}

radio::GpsMode TForm5::Mode() const {
    if (RadioButton1->isChecked())
        return radio::GpsMode::Off;
    if (RadioButton2->isChecked())
        return radio::GpsMode::Poc;
    // Any state in which neither of the first two buttons is checked counts as server mode.
    return radio::GpsMode::Server;
}

// A mode found in the radio is selected as a click would select it, boxes included.
void TForm5::SelectMode(radio::GpsMode mode) {
    QRadioButton* button = mode == radio::GpsMode::Off   ? RadioButton1
                           : mode == radio::GpsMode::Poc ? RadioButton2
                                                         : RadioButton3;
    // click() runs the button's clicked handler, so the boxes are enabled or disabled as if the
    // user had clicked. An already checked button is skipped so that its handler does not run
    // again, which in server mode would pull the focus back to the address box.
    if (!button->isChecked())
        button->click();
}

radio::GpsServer TForm5::Server() const {
    return {t9->text(), t10->text(), t11->text(), t12->text()};
}

// Texts read in modes off and POC still appear, in the disabled boxes.
void TForm5::Fill(const radio::GpsServer& read) {
    t9->setText(read.address);
    t10->setText(read.port);
    t11->setText(read.phone);
    t12->setText(read.terminalId);
}

void TForm5::Button2Click() {
    // RunRead gets the button and a function of the link. The two callbacks are the only way the
    // read steps put the mode and the server texts into the dialog.
    RunRead(Button2, [this](Link& link) {
        return radio::ReadGpsSteps(
            link, [this](radio::GpsMode mode) { SelectMode(mode); },
            [this](const radio::GpsServer& read) { Fill(read); });
    });
}

// The boxes are sent only in server mode, and refused before the port opens when the radio
// could not store them as typed.
void TForm5::Button1Click() {
    // The mode and the texts are taken once here. The write lambda captures them by value, so
    // edits made while the exchange runs do not change what is sent.
    const radio::GpsMode mode = Mode();
    const radio::GpsServer server = Server();
    RunWrite(Button1, msg::kWritePrecheck, true, radio::RefuseGpsInput(mode, server),
             [mode, server](Link& link) { return radio::WriteGpsSteps(link, mode, server); });
}

} // namespace pttprog
