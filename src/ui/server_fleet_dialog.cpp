/*
 * Builds a dialog that asks for a fleet server's connection URI and a fleet name, filled in
 * beforehand from the caller's values. Open is wired to accept and Cancel to reject. Every edit in
 * either box calls showOpenable, which enables Open only while both trimmed texts are non-empty.
 * After acceptance the caller reads those trimmed texts through Server and Fleet.
 */
#include "ui/server_fleet_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pttprog {

ServerFleetDialog::ServerFleetDialog(const QString& server, const QString& fleet, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ServerFleetDialog"));
    setWindowTitle(tr("服务器上的号码表"));
    serverBox = new QLineEdit(server, this);
    serverBox->setObjectName(QStringLiteral("serverBox"));
    serverBox->setPlaceholderText(tr("postgresql://用户@主机:端口/数据库"));
    // The width is measured in the font's average characters, so it follows the dialog's font
    // rather than a fixed number of pixels.
    serverBox->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    fleetBox = new QLineEdit(fleet, this);
    fleetBox->setObjectName(QStringLiteral("fleetBox"));
    openButton = new QPushButton(tr("打开"), this);
    openButton->setObjectName(QStringLiteral("openButton"));
    // As the default button it is the one Enter presses in either box.
    openButton->setDefault(true);
    cancelButton = new QPushButton(tr("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* note =
        new QLabel(tr("密码不写在这里: 请写在 PostgreSQL 的密码文件里, 或者环境变量 PGPASSWORD 里。"), this);
    note->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(tr("服务器:"), serverBox);
    form->addRow(tr("号码表名称:"), fleetBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(openButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(serverBox, &QLineEdit::textChanged, this, &ServerFleetDialog::showOpenable);
    connect(fleetBox, &QLineEdit::textChanged, this, &ServerFleetDialog::showOpenable);
    // textChanged is not emitted for the text given at construction, so this call sets the
    // starting state: with an empty fleet name, for example, Open starts disabled.
    showOpenable();
}

QString ServerFleetDialog::Server() const {
    // Trimmed, so a box holding only spaces counts as empty for showOpenable.
    return serverBox->text().trimmed();
}

QString ServerFleetDialog::Fleet() const {
    return fleetBox->text().trimmed();
}

void ServerFleetDialog::showOpenable() {
    openButton->setEnabled(!Server().isEmpty() && !Fleet().isEmpty());
}

} // namespace pttprog
