#pragma once
// The GPS dialog: reads and writes the radio's position reporting mode and its server.

#include "ui/appearance.h"

#include <QDialog>

namespace pttprog {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

private:
    GlobalFormReference<TForm5> reference_;
};

extern TForm5* Form5;

} // namespace pttprog
