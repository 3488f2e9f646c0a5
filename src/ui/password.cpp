#include "ui/password.h"

namespace pttprog {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QDialog(parent)
    , reference_(Form2, this) {
    setObjectName(QStringLiteral("Form2"));
    SetUpFixedDialog(this, QStringLiteral("经销商密码修改"), {346, 184}, {597, 367});
}

TForm2::~TForm2() = default;

} // namespace pttprog
