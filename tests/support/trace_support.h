#pragma once
// Reading back a support trace in tests: the bytes of one direction, joined in order.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QtDebug>

namespace pttprog::test {

// direction is "> " (sent) or "< " (received). Every line but the head ("# ...") must be a
// time, then bytes or an attempt; anything else gives "not a trace".
inline QByteArray TracedBytes(const QByteArray& trace, const QString& direction) {
    static const QRegularExpression line(QRegularExpression::anchoredPattern(
        R"(\d\d:\d\d:\d\d\.\d\d\d ((?:[<>]( [0-9A-F]{2})+)|attempt \d at \d+ baud))"));
    QByteArray bytes;
    for (const QString& text : QString::fromUtf8(trace).split('\n', Qt::SkipEmptyParts)) {
        if (text.startsWith(QStringLiteral("# ")))
            continue;
        if (!line.match(text).hasMatch()) {
            qWarning() << "not a trace line:" << text;
            return "not a trace";
        }
        if (text.mid(13, 2) == direction)
            bytes += QByteArray::fromHex(text.mid(15).toLatin1());
    }
    return bytes;
}

// What a trace shows of frames sent with the default dealer password: the login's password
// masked, and in a write of the main block the account password's field after its length byte
// (the block's bytes 0x21 to 0x2F).
inline QByteArray WithPasswordsMasked(QByteArray sent) {
    sent.replace("DLHK_DMM470258", "DLHK_DMM******");
    const QByteArray mainWrite("W\x00\x10\x31", 4);
    for (qsizetype at = sent.indexOf(mainWrite); at >= 0; at = sent.indexOf(mainWrite, at + 1))
        sent.replace(at + mainWrite.size() + 0x21, 15, QByteArray(15, '*'));
    return sent;
}

} // namespace pttprog::test
