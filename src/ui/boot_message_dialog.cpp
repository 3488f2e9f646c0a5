/*
 * Lets the user type the two lines the radio shows at start-up and write them, or read the stored
 * lines back into the boxes. The constructor places the labels, boxes and buttons at fixed pixel
 * bounds and connects each button to its handler. Reading goes through RunRead, whose callback
 * hands the lines it reads to fill. Writing goes through RunWrite with the lines taken once at the
 * click.
 */
#include "ui/boot_message_dialog.h"

namespace pttprog {

BootMessageDialog::BootMessageDialog(RadioAccess& access, QWidget* parent)
    : ProgrammingDialog(access, parent) {
    setObjectName(QStringLiteral("BootMessageDialog"));
    setWindowTitle(tr("开机信息"));
    move(568, 364);
    KeepOuterSize(this, {418, 216}, false);

    // Chinese is welcome here: the boxes have no key filter.
    const QFont font = SongtiFont(19);
    // The box limit counts characters, not GBK bytes, so any byte measure of a line is left to
    // RefuseBootLines at the click.
    constexpr int kLineLength = 18;
    line1Label = AddLabel("line1Label", tr("开机信息1:"), {24, 32, 96, 19}, font);
    line1Box = AddBox("line1Box", line1Label, {121, 30, 240, 27}, font, kLineLength);
    line2Label = AddLabel("line2Label", tr("开机信息2:"), {24, 72, 96, 19}, font);
    line2Box = AddBox("line2Box", line2Label, {121, 70, 240, 27}, font, kLineLength);
    writeButton = AddButton("writeButton", tr("写入"), {54, 108, 56, 41}, font);
    readButton = AddButton("readButton", tr("读取"), {262, 108, 56, 41}, font);

    SetTabOrder({line1Box, line2Box, writeButton, readButton});
    connect(writeButton, &QPushButton::clicked, this, &BootMessageDialog::writeBootMessage);
    connect(readButton, &QPushButton::clicked, this, &BootMessageDialog::readBootMessage);
}

BootMessageDialog::~BootMessageDialog() = default;

radio::BootLines BootMessageDialog::typedLines() const {
    return {line1Box->text(), line2Box->text()};
}

void BootMessageDialog::fill(const radio::BootLines& read) {
    line1Box->setText(read.line1);
    line2Box->setText(read.line2);
}

void BootMessageDialog::readBootMessage() {
    RunRead(readButton, [this](Link& link) {
        return radio::ReadBootSteps(link, [this](const radio::BootLines& read) { fill(read); });
    });
}

// Empty lines are written as empty lines; a line is measured in GBK bytes.
void BootMessageDialog::writeBootMessage() {
    const radio::BootLines lines = typedLines();
    // Passing true as boxesGiven means empty boxes never fail the pre-check; only the port and the
    // main window's dealer password are required there.
    RunWrite(writeButton, msg::kBootWritePrecheck, true, radio::RefuseBootLines(lines),
             [lines](Link& link) { return radio::WriteBootSteps(link, lines); });
}

} // namespace pttprog
