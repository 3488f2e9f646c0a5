/*
 * Gives the radio's URL a small fixed-size dialog with one text box and two buttons, built on
 * ProgrammingDialog and the radio access it is handed. The read button runs the radio's URL read
 * steps and puts what they report into the box; the write button sends the box's text through the
 * URL write steps, after its own checks.
 */
#include "ui/url_dialog.h"

#include "protocol/radio.h"
#include "ui/keyfilter.h"

namespace pttprog {

UrlDialog::UrlDialog(RadioAccess& access, QWidget* parent)
    : ProgrammingDialog(access, parent) {
    setObjectName(QStringLiteral("UrlDialog"));
    SetUpFixedDialog(this, tr("URL设置"), {567, 155}, {521, 353});

    const QFont font = SongtiFont(19);
    constexpr int kUrlLength = 63;
    urlLabel = AddLabel("urlLabel", tr("URL名称:"), {14, 26, 78, 19}, font);
    urlBox = AddBox("urlBox", urlLabel, {93, 17, 466, 27}, font, kUrlLength);
    writeButton = AddButton("writeButton", tr("写入"), {91, 69, 73, 44}, font);
    readButton = AddButton("readButton", tr("读取"), {393, 69, 73, 44}, font);

    SetTabOrder({urlBox, writeButton, readButton});
    InstallKeyFilter(Printable(), this, {urlBox});
    connect(writeButton, &QPushButton::clicked, this, &UrlDialog::writeUrl);
    connect(readButton, &QPushButton::clicked, this, &UrlDialog::readUrl);
}

UrlDialog::~UrlDialog() = default;

void UrlDialog::readUrl() {
    RunRead(readButton, [this](Link& link) {
        // The steps report the URL through this callback, which only fills the box; the read
        // itself is driven by RunRead.
        return radio::ReadUrlSteps(link, [this](const QString& url) { urlBox->setText(url); });
    });
}

// The radio holds no empty URL: an empty box is not written.
void UrlDialog::writeUrl() {
    const QString url = urlBox->text();
    // The text is copied into the write steps by value, so later edits to the box cannot change
    // what is sent.
    RunWrite(writeButton, msg::kWritePrecheck, !url.isEmpty(), radio::RefuseUrl(url),
             [url](Link& link) { return radio::WriteUrlSteps(link, url); });
}

} // namespace pttprog
