#pragma once
// The APN dialog: reads and writes the radio's access point name and password.

#include "protocol/radio.h"
#include "ui/dialog.h"

namespace pttprog {

class TForm4 : public ProgrammingDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    QLabel* Label1;
    QLabel* Label15;
    QLineEdit* t1; // APN name
    QLineEdit* t2; // APN password, shown in clear
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click(); // write
    void Button2Click(); // read

private:
    radio::ApnSettings Settings() const;
    void Fill(const radio::ApnSettings& read);

    GlobalFormReference<TForm4> reference_;
};

extern TForm4* Form4;

} // namespace pttprog
