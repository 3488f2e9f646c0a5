#pragma once
// The URL dialog: reads and writes the URL stored in the radio.

#include "ui/dialog.h"

namespace pttprog {

class TForm3 : public ProgrammingDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    QLabel* Label1;
    QLineEdit* Edit1; // the URL
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click(); // write
    void Button2Click(); // read

private:
    GlobalFormReference<TForm3> reference_;
};

extern TForm3* Form3;

} // namespace pttprog
