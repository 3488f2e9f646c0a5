#include "ui/gps.h"

namespace pttprog {

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent)
    : QDialog(parent)
    , reference_(Form5, this) {
    setObjectName(QStringLiteral("Form5"));
    SetUpFixedDialog(this, QStringLiteral("GPS设置"), {559, 291}, {525, 312});
}

TForm5::~TForm5() = default;

} // namespace pttprog
