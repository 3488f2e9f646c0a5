#pragma once
// The GPS dialog: reads and writes the radio's position reporting mode and, for reporting to a
// server of the dealer's choice, that server and the terminal's identity.

#include "protocol/radio.h"
#include "ui/dialog.h"

class QRadioButton;

namespace pttprog {

class TForm5 : public ProgrammingDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    QRadioButton* RadioButton1; // off
    QRadioButton* RadioButton2; // through the push-to-talk service
    QRadioButton* RadioButton3; // to the server below
    QLabel* Label11;
    QLineEdit* t9; // server address
    QLabel* Label13;
    QLineEdit* t10; // server port
    QLabel* Label16;
    QLineEdit* t11; // terminal phone number
    QLabel* Label1;
    QLineEdit* t12; // terminal ID
    QPushButton* Button1;
    QPushButton* Button2;

    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void Button1Click(); // write
    void Button2Click(); // read

private:
    QRadioButton* AddModeButton(const char* name, const QString& caption, const QRect& bounds);
    void EnableServerBoxes(bool enabled);
    radio::GpsMode Mode() const;
    void SelectMode(radio::GpsMode mode);
    radio::GpsServer Server() const;
    void Fill(const radio::GpsServer& read);

    GlobalFormReference<TForm5> reference_;
};

extern TForm5* Form5;

} // namespace pttprog
