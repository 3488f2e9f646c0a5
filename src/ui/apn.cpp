/*
 * Builds the fixed-size APN window: two line edits for the name and the password, plus write and
 * read buttons. The buttons are wired to the dialog base's RunRead and RunWrite. Reading gives
 * ReadApnSteps a callback that puts the values it reports into the boxes through Fill. Writing
 * first copies the boxes into an ApnSettings through Settings.
 */
#include "ui/apn.h"

#include "ui/keyfilter.h"

namespace pttprog {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent)
    : ProgrammingDialog(parent)
    , reference_(Form4, this) {
    setObjectName(QStringLiteral("Form4"));
    SetUpFixedDialog(this, QStringLiteral("APN设置"), {550, 183}, {532, 345});

    const QFont labelFont = SongtiFont(23);
    const QFont boxFont = SongtiFont(19);
    // These are the typing limits given to the boxes: 31 characters for the name and 15 for the
    // password.
    constexpr int kNameLength = 31;
    constexpr int kPasswordLength = 15;
    Label1 = AddLabel("Label1", QStringLiteral("APN名称:"), {17, 17, 94, 23}, labelFont);
    Label15 = AddLabel("Label15", QStringLiteral("APN密码:"), {17, 57, 94, 23}, labelFont);
    t1 = AddBox("t1", Label1, {108, 19, 431, 27}, boxFont, kNameLength);
    t2 = AddBox("t2", Label15, {108, 59, 431, 27}, boxFont, kPasswordLength);
    Button1 = AddButton("Button1", QStringLiteral("写入"), {113, 104, 56, 41}, boxFont);
    Button2 = AddButton("Button2", QStringLiteral("读取"), {360, 104, 57, 41}, boxFont);

    SetTabOrder({t1, t2, Button1, Button2});
    // Only the two text boxes get the Printable() filter. The buttons keep their ordinary key
    // handling.
    InstallKeyFilter(Printable(), this, {t1, t2});
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
}

TForm4::~TForm4() = default;

radio::ApnSettings TForm4::Settings() const {
    // The braced values must follow ApnSettings' member order, name then password, the same fields
    // that Fill reads back.
    return {t1->text(), t2->text()};
}

void TForm4::Fill(const radio::ApnSettings& read) {
    t1->setText(read.name);
    t2->setText(read.password);
}

void TForm4::Button2Click() {
    RunRead(Button2, [this](Link& link) {
        return radio::ReadApnSteps(link, [this](const radio::ApnSettings& read) { Fill(read); });
    });
}

// Empty boxes are written as empty fields.
void TForm4::Button1Click() {
    const radio::ApnSettings settings = Settings();
    RunWrite(Button1, msg::kWritePrecheck, true, radio::RefuseApnInput(settings),
             [settings](Link& link) { return radio::WriteApnSteps(link, settings); });
}

} // namespace pttprog
