#include "ui/apn.h"

namespace pttprog {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent)
    : QDialog(parent)
    , reference_(Form4, this) {
    setObjectName(QStringLiteral("Form4"));
    SetUpFixedDialog(this, QStringLiteral("APN设置"), {550, 183}, {532, 345});
}

TForm4::~TForm4() = default;

} // namespace pttprog
