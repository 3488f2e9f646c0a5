#pragma once
// The dealer password dialog: shows and changes the dealer password stored in the radio. It
// logs in with its own old-password box, not with the main window's.

#include "ui/dialog.h"

namespace pttprog {

class DealerPasswordDialog : public ProgrammingDialog {
    Q_OBJECT
public:
    DealerPasswordDialog(RadioAccess& access, QWidget* parent);
    ~DealerPasswordDialog() override;

    QLabel* oldPasswordLabel;
    QLabel* newPasswordLabel;
    QLineEdit* oldPasswordBox; // old password: the login
    QLineEdit* newPasswordBox; // new password, shown in clear
    QPushButton* writeButton;
    QPushButton* readButton;

    void writeDealerPassword();
    void readDealerPassword();

private:
    WindowJob withOldPassword(std::optional<QString> refusal, WindowSteps steps) const;
};

} // namespace pttprog
