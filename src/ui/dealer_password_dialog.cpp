/*
 * Reads the stored dealer password into the new-password box, or writes the new box's text as the
 * dealer password. Each time it logs in with the old-password box instead of the main window's
 * password. Both handlers go through RunHandler, which disables the button only after the
 * emptiness pre-check has passed. The write passes the verdict of RefuseNewDealerPassword as the
 * refusal, and its steps send the same new password taken at the click.
 */
#include "ui/dealer_password_dialog.h"

#include "protocol/radio.h"
#include "ui/keyfilter.h"

namespace pttprog {

DealerPasswordDialog::DealerPasswordDialog(RadioAccess& access, QWidget* parent)
    : ProgrammingDialog(access, parent) {
    setObjectName(QStringLiteral("DealerPasswordDialog"));
    SetUpFixedDialog(this, tr("经销商密码修改"), {346, 184}, {597, 367});

    const QFont labelFont = SongtiFont(23);
    const QFont boxFont = SongtiFont(19);
    constexpr int kNoLimit = 0;
    // The new password's box stops at 7 characters, while the old one is given kNoLimit.
    constexpr int kNewPasswordLength = 7;
    oldPasswordLabel = AddLabel("oldPasswordLabel", tr("旧密码:"), {16, 26, 92, 23}, labelFont);
    oldPasswordBox = AddBox("oldPasswordBox", oldPasswordLabel, {112, 24, 209, 27}, boxFont, kNoLimit);
    // Only the old password is masked; the new box stays readable because a read puts the stored
    // password there.
    ShowStarsForPassword(oldPasswordBox);
    newPasswordLabel = AddLabel("newPasswordLabel", tr("新密码:"), {16, 70, 92, 23}, labelFont);
    newPasswordBox =
        AddBox("newPasswordBox", newPasswordLabel, {112, 68, 209, 27}, boxFont, kNewPasswordLength);
    writeButton = AddButton("writeButton", tr("修改"), {112, 120, 57, 41}, boxFont);
    readButton = AddButton("readButton", tr("读取"), {256, 120, 56, 41}, boxFont);

    SetTabOrder({oldPasswordBox, newPasswordBox, writeButton, readButton});
    InstallKeyFilter(Printable(), this, {oldPasswordBox, newPasswordBox});
    connect(writeButton, &QPushButton::clicked, this, &DealerPasswordDialog::writeDealerPassword);
    connect(readButton, &QPushButton::clicked, this, &DealerPasswordDialog::readDealerPassword);
}

DealerPasswordDialog::~DealerPasswordDialog() = default;

// The dialog logs in with its own old-password box.
WindowJob DealerPasswordDialog::withOldPassword(std::optional<QString> refusal, WindowSteps steps) const {
    return {oldPasswordBox->text(), std::move(refusal), {}, std::move(steps)};
}

// Neither pre-check looks at the port text: an empty one fails to open like a port in use.
void DealerPasswordDialog::readDealerPassword() {
    // The read needs only a non-empty old password. Because the button is disabled after the
    // check, an empty box shows the message and leaves the button enabled.
    RunHandler(readButton, BusyFrom::AfterPrecheck,
               {!oldPasswordBox->text().isEmpty(), msg::kDealerPasswordEmpty}, [this] {
                   newPasswordBox->clear(); // a failed read leaves it empty
                   return withOldPassword(std::nullopt, [this](Link& link) {
                       return radio::ReadDealerSteps(
                           link, [this](const QString& stored) { newPasswordBox->setText(stored); });
                   });
               });
}

// The old and the new password are taken once, at the click.
void DealerPasswordDialog::writeDealerPassword() {
    const QString oldPassword = oldPasswordBox->text();
    const QString newPassword = newPasswordBox->text();
    // Both boxes must be non-empty. Unlike RunWrite, this pre-check does not ask whether the main
    // window's port and password are given.
    const bool boxesGiven = !oldPassword.isEmpty() && !newPassword.isEmpty();
    // The job lambda captures by reference, and RunHandler calls it before returning, while these
    // locals still exist; the steps lambda keeps its own copy of newPassword.
    RunHandler(writeButton, BusyFrom::AfterPrecheck, {boxesGiven, msg::kDealerPasswordEmpty}, [&] {
        return WindowJob{oldPassword,
                         radio::RefuseNewDealerPassword(newPassword),
                         {},
                         [newPassword](Link& link) { return radio::WriteDealerSteps(link, newPassword); },
                         newPassword};
    });
}

} // namespace pttprog
