#pragma once
// The URL dialog: reads and writes the URL stored in the radio.

#include "ui/appearance.h"

#include <QDialog>

namespace pttprog {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

private:
    GlobalFormReference<TForm3> reference_;
};

extern TForm3* Form3;

} // namespace pttprog
