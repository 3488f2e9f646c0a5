/*
 * Builds the boot message dialog, whose two line boxes and its write and read buttons sit at fixed
 * positions. A read runs ReadBootSteps and fills both boxes from the lines it returns. A write
 * takes both boxes' text at the click, passes RefuseBootLines' verdict on that text to RunWrite,
 * and runs WriteBootSteps on the same copy.
 */
#include "ui/msg.h"

namespace pttprog {

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent)
    : ProgrammingDialog(parent)
    , reference_(Form6, this) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("开机信息"));
    move(568, 364);
    KeepOuterSize(this, {418, 216}, false);

    // Chinese is welcome here: the boxes have no key filter.
    const QFont font = SongtiFont(19);
    constexpr int kLineLength = 18;
    Label11 = AddLabel("Label11", QStringLiteral("开机信息1:"), {24, 32, 96, 19}, font);
    t1 = AddBox("t1", Label11, {121, 30, 240, 27}, font, kLineLength);
    Label13 = AddLabel("Label13", QStringLiteral("开机信息2:"), {24, 72, 96, 19}, font);
    t2 = AddBox("t2", Label13, {121, 70, 240, 27}, font, kLineLength);
    Button1 = AddButton("Button1", QStringLiteral("写入"), {54, 108, 56, 41}, font);
    Button2 = AddButton("Button2", QStringLiteral("读取"), {262, 108, 56, 41}, font);

    SetTabOrder({t1, t2, Button1, Button2});
    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm6::Button2Click);
}

TForm6::~TForm6() = default;

radio::BootLines TForm6::Lines() const {
    return {t1->text(), t2->text()};
}

void TForm6::Fill(const radio::BootLines& read) {
    t1->setText(read.line1);
    t2->setText(read.line2);
}

void TForm6::Button2Click() {
    RunRead(Button2, [this](Link& link) {
        return radio::ReadBootSteps(link, [this](const radio::BootLines& read) { Fill(read); });
    });
}

// Empty lines are written as empty lines; a line is measured in GBK bytes.
void TForm6::Button1Click() {
    // Captured by value below, so edits made after the click do not change what is written.
    const radio::BootLines lines = Lines();
    RunWrite(Button1, msg::kBootWritePrecheck, true, radio::RefuseBootLines(lines),
             [lines](Link& link) { return radio::WriteBootSteps(link, lines); });
}

} // namespace pttprog
