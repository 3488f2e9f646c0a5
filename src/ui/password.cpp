/*
 * Builds the dealer password dialog. The old-password box shows stars, the new-password box is
 * given a length of seven, and a printable-only key filter covers both boxes. Both handlers go
 * through RunHandler with a pre-check that the boxes they need are not empty. The job they return
 * logs in with Edit1's text rather than the main window's password. Reading clears Edit2 and then
 * fills it with the stored password; changing passes RefuseDealerPassword's verdict on the new
 * password and runs WriteDealerSteps with it.
 */
#include "ui/password.h"

#include "protocol/radio.h"
#include "ui/keyfilter.h"

namespace pttprog {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : ProgrammingDialog(parent)
    , reference_(Form2, this) {
    setObjectName(QStringLiteral("Form2"));
    SetUpFixedDialog(this, QStringLiteral("经销商密码修改"), {346, 184}, {597, 367});

    const QFont labelFont = SongtiFont(23);
    const QFont boxFont = SongtiFont(19);
    // Zero goes to AddBox for the old-password box, and seven for the new one.
    constexpr int kNoLimit = 0;
    constexpr int kNewPasswordLength = 7;
    Label9 = AddLabel("Label9", QStringLiteral("旧密码:"), {16, 26, 92, 23}, labelFont);
    Edit1 = AddBox("Edit1", Label9, {112, 24, 209, 27}, boxFont, kNoLimit);
    ShowStarsForPassword(Edit1);
    Label1 = AddLabel("Label1", QStringLiteral("新密码:"), {16, 70, 92, 23}, labelFont);
    Edit2 = AddBox("Edit2", Label1, {112, 68, 209, 27}, boxFont, kNewPasswordLength);
    Button1 = AddButton("Button1", QStringLiteral("修改"), {112, 120, 57, 41}, boxFont);
    Button2 = AddButton("Button2", QStringLiteral("读取"), {256, 120, 56, 41}, boxFont);

    SetTabOrder({Edit1, Edit2, Button1, Button2});
    InstallKeyFilter(Printable(), this, {Edit1, Edit2});
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
}

TForm2::~TForm2() = default;

// The dialog logs in with its own old-password box.
WindowJob TForm2::WithOldPassword(std::optional<QString> refusal, WindowSteps steps) const {
    return {Edit1->text(), std::move(refusal), {}, std::move(steps)};
}

// Neither pre-check looks at the port text: an empty one fails to open like a port in use.
void TForm2::Button2Click() {
    // Only the old password is needed to read, so an empty new-password box does not block it.
    RunHandler(Button2, BusyFrom::AfterPrecheck, {!Edit1->text().isEmpty(), msg::kDealerPasswordEmpty},
               [this] {
                   // Cleared before the job runs, so a value from an earlier read never stays
                   // beside a read that failed.
                   Edit2->clear(); // a failed read leaves it empty
                   return WithOldPassword(std::nullopt, [this](Link& link) {
                       return radio::ReadDealerSteps(
                           link, [this](const QString& stored) { Edit2->setText(stored); });
                   });
               });
}

// The old and the new password are taken once, at the click.
void TForm2::Button1Click() {
    const QString oldPassword = Edit1->text();
    const QString newPassword = Edit2->text();
    // Both must be given: an old password with an empty new one fails the pre-check with
    // kDealerPasswordEmpty.
    const bool boxesGiven = !oldPassword.isEmpty() && !newPassword.isEmpty();
    // This lambda captures the locals by reference and so is only valid during this call; the
    // steps lambda copies newPassword so that the password lasts as long as the job.
    RunHandler(Button1, BusyFrom::AfterPrecheck, {boxesGiven, msg::kDealerPasswordEmpty}, [&] {
        return WindowJob{oldPassword,
                         radio::RefuseDealerPassword(newPassword),
                         {},
                         [newPassword](Link& link) { return radio::WriteDealerSteps(link, newPassword); }};
    });
}

} // namespace pttprog
