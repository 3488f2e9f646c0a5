#pragma once
// The APN dialog: reads and writes the radio's access point name and password.

#include "ui/appearance.h"

#include <QDialog>

namespace pttprog {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

private:
    GlobalFormReference<TForm4> reference_;
};

extern TForm4* Form4;

} // namespace pttprog
