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

// What a trace shows of frames sent with the default dealer password: the password masked.
inline QByteArray WithDealerMasked(QByteArray sent) {
    return sent.replace("DLHK_DMM470258", "DLHK_DMM******");
}

} // namespace pttprog::test
