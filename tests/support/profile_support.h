#pragma once
// A profile that sets every block a load writes, as the station and its window are tested with,
// and the files (profiles, fleet lists) handed to them.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace pttprog::test {

inline const QJsonObject kProfileBlocks{
    {"main", QJsonObject{{"ip", "10.20.30.40"}, {"account", "acct"}, {"password", "pw"}, {"phone", "on"}}},
    {"apn", QJsonObject{{"name", "cmnet"}, {"password", QStringLiteral("密码")}}},
    {"url", QJsonObject{{"url", "http://ptt.example.com/fleet"}}},
    {"boot", QJsonObject{{"line1", QStringLiteral("欢迎")}, {"line2", "PTT"}}},
    {"dealer", QJsonObject{{"password", "470258"}}},
};

inline QByteArray ProfileBytes(const QJsonObject& blocks = kProfileBlocks) {
    return QJsonDocument(QJsonObject{{"format", "pttprog-profile"}, {"version", 1}, {"blocks", blocks}})
        .toJson();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace pttprog::test
