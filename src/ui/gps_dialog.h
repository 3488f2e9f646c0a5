#pragma once
// The GPS dialog: reads and writes the radio's position reporting mode and, for reporting to a
// server of the dealer's choice, that server and the terminal's identity.

#include "protocol/radio.h"
#include "ui/dialog.h"

class QRadioButton;

namespace pttprog {

class GpsDialog : public ProgrammingDialog {
    Q_OBJECT
public:
    GpsDialog(RadioAccess& access, QWidget* parent);
    ~GpsDialog() override;

    QRadioButton* offButton;
    QRadioButton* pocButton;    // through the push-to-talk service
    QRadioButton* serverButton; // to the server below
    QLabel* serverAddressLabel;
    QLineEdit* serverAddressBox;
    QLabel* serverPortLabel;
    QLineEdit* serverPortBox;
    QLabel* phoneLabel;
    QLineEdit* phoneBox;
    QLabel* terminalIdLabel;
    QLineEdit* terminalIdBox;
    QPushButton* writeButton;
    QPushButton* readButton;

    void serverModeToggled(bool checked);
    void writeGps();
    void readGps();

private:
    QRadioButton* addModeButton(const char* name, const QString& caption, const QRect& bounds);
    void enableServerBoxes(bool enabled);
    radio::GpsMode chosenMode() const;
    void selectMode(radio::GpsMode mode);
    radio::GpsServer typedServer() const;
    void fill(const radio::GpsServer& read);
};

} // namespace pttprog
