#pragma once
// What pttprog-cli says in Chinese, checked against what it says in English: its human texts hold
// no English word but what they quote, and what a program reads of its answer is the same.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <algorithm>
#include <functional>

namespace pttprog::testing {

struct Ran {
    int exitCode;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};
// Runs pttprog-cli with the arguments, in the language given ("zh" or "en").
using CliRunner = std::function<Ran(const QStringList& arguments, const QString& language)>;

// Names of file formats and encodings, as a spreadsheet's own menus show them in any language.
inline const QStringList kFormatNames{"CSV", "UTF", "GBK", "xlsx", "xls", "Windows", "SHA"};

// The English words of a human text, once what it quotes (paths, values, options, command words,
// the machine's name, names of formats) is taken out: none in Chinese.
inline QStringList EnglishWords(QString text, QStringList quoted) {
    quoted << kFormatNames << QSysInfo::machineHostName();
    std::sort(quoted.begin(), quoted.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& shown : quoted)
        text.remove(shown);
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList words;
    for (auto found = word.globalMatch(text); found.hasNext();)
        words << found.next().captured();
    return words;
}

// An answer without its human texts: what a program reads of it, the same in every language.
inline QJsonValue MachineFields(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray fields;
        for (const QJsonValue& item : value.toArray())
            fields.append(MachineFields(item));
        return fields;
    }
    if (!value.isObject())
        return value;
    QJsonObject fields;
    const QJsonObject object = value.toObject();
    for (auto field = object.begin(); field != object.end(); ++field)
        if (field.key() != QLatin1String("message") && field.key() != QLatin1String("detail"))
            fields.insert(field.key(), MachineFields(field.value()));
    return fields;
}

// The command run in Chinese: its human texts (the terminal's, and message and detail of its
// answer) hold no English word but what they quote; the rest of its answer and its exit status
// are English's. Paths and options among the arguments count as quoted; command words do not.
inline void ExpectSaidInChinese(const CliRunner& run, const QStringList& arguments, QStringList quoted) {
    for (const QString& argument : arguments)
        if (argument.contains('/') || argument.startsWith('-'))
            quoted << argument;
    quoted << QStringLiteral("pttprog-cli");
    const Ran chinese = run(arguments, QStringLiteral("zh"));
    const QString said = QString::fromUtf8(chinese.out + chinese.err);
    QVERIFY2(!said.trimmed().isEmpty(), "nothing said");
    QVERIFY2(EnglishWords(said, quoted).isEmpty(),
             qPrintable(EnglishWords(said, quoted).join(' ') + ": " + said));
    const Ran chineseJson = run(QStringList{"--json"} + arguments, QStringLiteral("zh"));
    const Ran englishJson = run(QStringList{"--json"} + arguments, QStringLiteral("en"));
    QCOMPARE(chinese.exitCode, englishJson.exitCode);
    QCOMPARE(chineseJson.exitCode, englishJson.exitCode);
    const QJsonObject answer = chineseJson.json();
    QVERIFY(!answer.isEmpty());
    const QString human = answer.value("message").toString() + '\n' + answer.value("detail").toString();
    QVERIFY2(EnglishWords(human, quoted).isEmpty(),
             qPrintable(EnglishWords(human, quoted).join(' ') + ": " + human));
    QCOMPARE(MachineFields(answer), MachineFields(englishJson.json()));
}

} // namespace pttprog::testing
