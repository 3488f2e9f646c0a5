#pragma once
// The boot message dialog: reads and writes the two lines the radio shows when it starts.

#include "ui/appearance.h"

#include <QDialog>

namespace pttprog {

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    ~TForm6() override;

private:
    GlobalFormReference<TForm6> reference_;
};

extern TForm6* Form6;

} // namespace pttprog
