#pragma once
// The boot message dialog: reads and writes the two lines the radio shows when it starts.

#include "protocol/radio.h"
#include "ui/dialog.h"

namespace pttprog {

class BootMessageDialog : public ProgrammingDialog {
    Q_OBJECT
public:
    BootMessageDialog(RadioAccess& access, QWidget* parent);
    ~BootMessageDialog() override;

    QLabel* line1Label;
    QLineEdit* line1Box;
    QLabel* line2Label;
    QLineEdit* line2Box;
    QPushButton* writeButton;
    QPushButton* readButton;

    void writeBootMessage();
    void readBootMessage();

private:
    radio::BootLines typedLines() const;
    void fill(const radio::BootLines& read);
};

} // namespace pttprog
