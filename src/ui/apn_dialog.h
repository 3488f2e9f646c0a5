#pragma once
// The APN dialog: reads and writes the radio's access point name and password.

#include "protocol/radio.h"
#include "ui/dialog.h"

namespace pttprog {

class ApnDialog : public ProgrammingDialog {
    Q_OBJECT
public:
    ApnDialog(RadioAccess& access, QWidget* parent);
    ~ApnDialog() override;

    QLabel* nameLabel;
    QLabel* passwordLabel;
    QLineEdit* nameBox;
    QLineEdit* passwordBox; // APN password, shown in clear
    QPushButton* writeButton;
    QPushButton* readButton;

    void writeApn();
    void readApn();

private:
    radio::ApnSettings typedSettings() const;
    void fill(const radio::ApnSettings& read);
};

} // namespace pttprog
