/*
 * Builds the URL window: one box with a typing limit of 63 characters, plus write and read
 * buttons. Reading puts the URL that ReadUrlSteps reports straight into the box. Writing hands the
 * box text, checked by RefuseUrl, to WriteUrlSteps.
 */
#include "ui/beizhu.h"

#include "protocol/radio.h"
#include "ui/keyfilter.h"

namespace pttprog {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent)
    : ProgrammingDialog(parent)
    , reference_(Form3, this) {
    setObjectName(QStringLiteral("Form3"));
    SetUpFixedDialog(this, QStringLiteral("URL设置"), {567, 155}, {521, 353});

    const QFont font = SongtiFont(19);
    constexpr int kUrlLength = 63;
    Label1 = AddLabel("Label1", QStringLiteral("URL名称:"), {14, 26, 78, 19}, font);
    Edit1 = AddBox("Edit1", Label1, {93, 17, 466, 27}, font, kUrlLength);
    Button1 = AddButton("Button1", QStringLiteral("写入"), {91, 69, 73, 44}, font);
    Button2 = AddButton("Button2", QStringLiteral("读取"), {393, 69, 73, 44}, font);

    SetTabOrder({Edit1, Button1, Button2});
    InstallKeyFilter(Printable(), this, {Edit1});
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
}

TForm3::~TForm3() = default;

void TForm3::Button2Click() {
    RunRead(Button2, [this](Link& link) {
        return radio::ReadUrlSteps(link, [this](const QString& url) { Edit1->setText(url); });
    });
}

// The radio holds no empty URL: an empty box is not written.
void TForm3::Button1Click() {
    const QString url = Edit1->text();
    // The write flag here is !url.isEmpty(), where the APN windows pass a constant true. url is
    // copied into the lambda, so the write sends the text as it stood at the click.
    RunWrite(Button1, msg::kWritePrecheck, !url.isEmpty(), radio::RefuseUrl(url),
             [url](Link& link) { return radio::WriteUrlSteps(link, url); });
}

} // namespace pttprog
