#pragma once
// The dealer password dialog: shows and changes the dealer password stored in the radio.

#include "ui/appearance.h"

#include <QDialog>

namespace pttprog {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

private:
    GlobalFormReference<TForm2> reference_;
};

extern TForm2* Form2;

} // namespace pttprog
