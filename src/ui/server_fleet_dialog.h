#pragma once
// 服务器…: a fleet on a fleet server, named by the server's connection URI and the fleet's name.
// The password is never typed here: the server's client finds it in its password file or in
// PGPASSWORD, so it reaches no command line and no log.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pttprog {

class ServerFleetDialog : public QDialog {
    Q_OBJECT
public:
    ServerFleetDialog(const QString& server, const QString& fleet, QWidget* parent);

    QLineEdit* serverBox;
    QLineEdit* fleetBox;
    QPushButton* openButton;
    QPushButton* cancelButton;

    QString Server() const;
    QString Fleet() const;

private:
    void showOpenable();
};

} // namespace pttprog
