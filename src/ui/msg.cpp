#include "ui/msg.h"

namespace pttprog {

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent)
    : QDialog(parent)
    , reference_(Form6, this) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("开机信息"));
    move(568, 364);
    KeepOuterSize(this, {418, 216}, false);
}

TForm6::~TForm6() = default;

} // namespace pttprog
