#pragma once
// The URL dialog: reads and writes the URL stored in the radio.

#include "ui/dialog.h"

namespace pttprog {

class UrlDialog : public ProgrammingDialog {
    Q_OBJECT
public:
    UrlDialog(RadioAccess& access, QWidget* parent);
    ~UrlDialog() override;

    QLabel* urlLabel;
    QLineEdit* urlBox;
    QPushButton* writeButton;
    QPushButton* readButton;

    void writeUrl();
    void readUrl();

private:
};

} // namespace pttprog
