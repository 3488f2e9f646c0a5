#pragma once
// The dealer password dialog: shows and changes the dealer password stored in the radio. It
// logs in with its own old-password box, not with the main window's.

#include "ui/dialog.h"

namespace pttprog {

class TForm2 : public ProgrammingDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Label9;
    QLabel* Label1;
    QLineEdit* Edit1; // old password: the login
    QLineEdit* Edit2; // new password, shown in clear
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click(); // change
    void Button2Click(); // read

private:
    WindowJob WithOldPassword(std::optional<QString> refusal, WindowSteps steps) const;

    GlobalFormReference<TForm2> reference_;
};

extern TForm2* Form2;

} // namespace pttprog
