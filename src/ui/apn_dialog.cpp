/*
 * Builds the same APN window as TForm4, but with translatable tr() captions and a RadioAccess
 * handed to ProgrammingDialog instead of a global form reference. readApn fills the boxes from
 * what ReadApnSteps reports. writeApn copies the boxes into ApnSettings and runs WriteApnSteps
 * with that copy.
 */
#include "ui/apn_dialog.h"

#include "ui/keyfilter.h"

namespace pttprog {

ApnDialog::ApnDialog(RadioAccess& access, QWidget* parent)
    : ProgrammingDialog(access, parent) {
    setObjectName(QStringLiteral("ApnDialog"));
    SetUpFixedDialog(this, tr("APN设置"), {550, 183}, {532, 345});

    const QFont labelFont = SongtiFont(23);
    const QFont boxFont = SongtiFont(19);
    // These are the typing limits given to the boxes: 31 characters for the name and 15 for the
    // password.
    constexpr int kNameLength = 31;
    constexpr int kPasswordLength = 15;
    nameLabel = AddLabel("nameLabel", tr("APN名称:"), {17, 17, 94, 23}, labelFont);
    passwordLabel = AddLabel("passwordLabel", tr("APN密码:"), {17, 57, 94, 23}, labelFont);
    nameBox = AddBox("nameBox", nameLabel, {108, 19, 431, 27}, boxFont, kNameLength);
    passwordBox = AddBox("passwordBox", passwordLabel, {108, 59, 431, 27}, boxFont, kPasswordLength);
    writeButton = AddButton("writeButton", tr("写入"), {113, 104, 56, 41}, boxFont);
    readButton = AddButton("readButton", tr("读取"), {360, 104, 57, 41}, boxFont);

    SetTabOrder({nameBox, passwordBox, writeButton, readButton});
    // Only the name and password boxes are filtered to Printable() keys.
    InstallKeyFilter(Printable(), this, {nameBox, passwordBox});
    connect(writeButton, &QPushButton::clicked, this, &ApnDialog::writeApn);
    connect(readButton, &QPushButton::clicked, this, &ApnDialog::readApn);
}

ApnDialog::~ApnDialog() = default;

radio::ApnSettings ApnDialog::typedSettings() const {
    return {nameBox->text(), passwordBox->text()};
}

void ApnDialog::fill(const radio::ApnSettings& read) {
    nameBox->setText(read.name);
    passwordBox->setText(read.password);
}

void ApnDialog::readApn() {
    RunRead(readButton, [this](Link& link) {
        return radio::ReadApnSteps(link, [this](const radio::ApnSettings& read) { fill(read); });
    });
}

// Empty boxes are written as empty fields.
void ApnDialog::writeApn() {
    // The settings are captured by value into the write lambda, so edits made to the boxes after
    // the click do not change what this write sends.
    const radio::ApnSettings settings = typedSettings();
    RunWrite(writeButton, msg::kWritePrecheck, true, radio::RefuseApnInput(settings),
             [settings](Link& link) { return radio::WriteApnSteps(link, settings); });
}

} // namespace pttprog
