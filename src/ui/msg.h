#pragma once
// The boot message dialog: reads and writes the two lines the radio shows when it starts.

#include "protocol/radio.h"
#include "ui/dialog.h"

namespace pttprog {

class TForm6 : public ProgrammingDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

    QLabel* Label11;
    QLineEdit* t1; // line 1
    QLabel* Label13;
    QLineEdit* t2; // line 2
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click(); // write
    void Button2Click(); // read

private:
    radio::BootLines Lines() const;
    void Fill(const radio::BootLines& read);

    GlobalFormReference<TForm6> reference_;
};

extern TForm6* Form6;

} // namespace pttprog
