#include "ui/beizhu.h"

namespace pttprog {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent)
    : QDialog(parent)
    , reference_(Form3, this) {
    setObjectName(QStringLiteral("Form3"));
    SetUpFixedDialog(this, QStringLiteral("URL设置"), {567, 155}, {521, 353});
}

TForm3::~TForm3() = default;

} // namespace pttprog
