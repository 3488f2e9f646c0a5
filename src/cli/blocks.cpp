/*
 * Turns the command line's view of the radio's six blocks into checked write steps and read steps,
 * and names blocks and fields for human texts. A write enters through CheckedWrite. It first
 * refuses any non-text value among the fields that Fields declares, then hands the values to one
 * writer per block. Each writer reads its fields with Text, runs the local checks, defers to the
 * protocol core's Refuse* check, and only then returns a Steps closure holding copies of the
 * checked settings. ReadSteps returns closures that fill a caller's Values by reference when the
 * exchange runs them.
 */
#include "cli/blocks.h"

#include "cli/nametable.h"

#include "protocol/messages.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace pttprog::cli {

namespace {

// Gives this file's texts the Blocks translation context, so tr here looks them up under that
// name.
struct BlocksText {
    Q_DECLARE_TR_FUNCTIONS(Blocks)
};

using radio::GpsMode;

// Command-line names, matched exactly by BlockNamed and printed by BlockName; FieldLabel compares
// these same words with the block strings in kFieldLabels, so the two tables must spell blocks
// alike.
const NameTable<Block, 6> kBlockNames{{
    {Block::Main, QStringLiteral("main")},
    {Block::Apn, QStringLiteral("apn")},
    {Block::Gps, QStringLiteral("gps")},
    {Block::Url, QStringLiteral("url")},
    {Block::Boot, QStringLiteral("boot")},
    {Block::Dealer, QStringLiteral("dealer")},
}};

// The texts the gps block's mode field takes and reports; GpsWrite refuses any other text.
const NameTable<GpsMode, 3> kGpsModeNames{{
    {GpsMode::Off, QStringLiteral("off")},
    {GpsMode::Poc, QStringLiteral("poc")},
    {GpsMode::Server, QStringLiteral("server")},
}};

// The names of blocks and fields in human texts: read through the catalogue when shown, as these
// tables are made before the language is installed. A field's name is told apart by its block.
const NameTable<Block, 6> kBlockLabels{{
    {Block::Main, QT_TRANSLATE_NOOP("BlockLabel", "main")},
    {Block::Apn, QT_TRANSLATE_NOOP("BlockLabel", "apn")},
    {Block::Gps, QT_TRANSLATE_NOOP("BlockLabel", "gps")},
    {Block::Url, QT_TRANSLATE_NOOP("BlockLabel", "url")},
    {Block::Boot, QT_TRANSLATE_NOOP("BlockLabel", "boot")},
    {Block::Dealer, QT_TRANSLATE_NOOP("BlockLabel", "dealer")},
}};

// One translatable field name and the block that tells it apart, since password appears under
// main, apn and dealer.
struct FieldLabelSource {
    const char* key;
    const char* block;
};
// FieldLabel walks every entry, so a field missing here is shown by its raw key.
constexpr std::array<FieldLabelSource, 15> kFieldLabels{{
    QT_TRANSLATE_NOOP3("FieldLabel", "ip", "main"),
    QT_TRANSLATE_NOOP3("FieldLabel", "account", "main"),
    QT_TRANSLATE_NOOP3("FieldLabel", "password", "main"),
    QT_TRANSLATE_NOOP3("FieldLabel", "phone", "main"),
    QT_TRANSLATE_NOOP3("FieldLabel", "name", "apn"),
    QT_TRANSLATE_NOOP3("FieldLabel", "password", "apn"),
    QT_TRANSLATE_NOOP3("FieldLabel", "mode", "gps"),
    QT_TRANSLATE_NOOP3("FieldLabel", "address", "gps"),
    QT_TRANSLATE_NOOP3("FieldLabel", "serverPort", "gps"),
    QT_TRANSLATE_NOOP3("FieldLabel", "phone", "gps"),
    QT_TRANSLATE_NOOP3("FieldLabel", "terminalId", "gps"),
    QT_TRANSLATE_NOOP3("FieldLabel", "url", "url"),
    QT_TRANSLATE_NOOP3("FieldLabel", "line1", "boot"),
    QT_TRANSLATE_NOOP3("FieldLabel", "line2", "boot"),
    QT_TRANSLATE_NOOP3("FieldLabel", "password", "dealer"),
}};

// Texts of the main block's phone flag; off is also what a write takes when phone is absent.
const QString kOn = QStringLiteral("on");
const QString kOff = QStringLiteral("off");

// Per block, each Field gives key, command-line option, value placeholder, whether a write needs
// it and the value taken when absent; only main's phone sets an absent value.
const std::array kMainFields{
    Field{"ip", "ip", "A.B.C.D", true},
    Field{"account", "account", "TEXT", false},
    Field{"password", "password", "TEXT", true},
    Field{"phone", "phone", "on|off", false, kOff},
};
const std::array kApnFields{
    Field{"name", "name", "TEXT", true},
    Field{"password", "password", "TEXT", true},
};
const std::array kGpsFields{
    Field{"mode", "mode", "off|poc|server", true},       Field{"address", "address", "TEXT", false},
    Field{"serverPort", "server-port", "DIGITS", false}, Field{"phone", "phone", "DIGITS", false},
    Field{"terminalId", "terminal-id", "TEXT", false},
};
// The empty option marks the URL as the positional argument.
const std::array kUrlFields{
    Field{"url", "", "TEXT", true},
};
const std::array kBootFields{
    Field{"line1", "line1", "TEXT", true},
    Field{"line2", "line2", "TEXT", true},
};
// The dealer block keeps its new password under the key password while the command line gives it
// with the option new.
const std::array kDealerFields{
    Field{"password", "new", "TEXT", true},
};

// Falls back to absent when the key is missing or the value is not a string; CheckedWrite has
// already refused non-strings among declared fields, so in the writers only a missing key reaches
// the default.
QString Text(const Values& values, const QString& key, const QString& absent = {}) {
    return values.value(key).toString(absent);
}

// The pattern allows zero digits, so the empty text passes; callers that need a value check
// emptiness themselves.
bool AllDigits(const QString& text) {
    // Anchored at both ends: "$" alone would let a final newline through.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]*")));
    return digits.match(text).hasMatch();
}

// The detail becomes the message and the detail stays empty; CheckedProfileWrite later fills that
// empty detail with the block's name.
Refusal Own(const QString& detail) {
    return {detail, {}};
}
// Carries the window's own message, optionally with what exactly was wrong.
Refusal Window(const QString& message, const QString& detail = {}) {
    return {message, detail};
}

// Wraps the protocol core's refusal text as a window message without detail; no text means the
// input passed.
std::optional<Refusal> FromCore(const std::optional<QString>& refusal) {
    if (refusal)
        return Window(*refusal);
    return std::nullopt;
}

// Every value the block knows must be a text; null stands for what the radio held in no form
// the windows show, and cannot be written back.
std::optional<Refusal> NonTextValue(Block block, const Values& values) {
    for (const Field& field : Fields(block)) {
        const QJsonValue value = values.value(field.key);
        // Absent keys pass, as the writers give them defaults; null, numbers, booleans, arrays and
        // objects are refused. Keys outside the block's fields are not looked at.
        if (!value.isUndefined() && !value.isString())
            return Own(BlocksText::tr("%1: \"%2\" holds no text")
                           .arg(BlockLabel(block), FieldLabel(block, field.key)));
    }
    return std::nullopt;
}

// The four octet texts as the boxes would hold them: one to three digits each, at most 255.
std::variant<std::array<QString, 4>, Refusal> Octets(const QString& ip) {
    // An empty address counts as an unfilled box and gets the write precheck message, not the
    // malformed one.
    if (ip.isEmpty())
        return Window(msg::kWritePrecheck, BlocksText::tr("the server IP address is empty"));
    static const QRegularExpression octet(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}")));
    const QStringList parts = ip.split('.');
    std::array<QString, 4> octets;
    const bool fourNumbers = parts.size() == static_cast<qsizetype>(octets.size()) &&
                             std::all_of(parts.begin(), parts.end(),
                                         [](const QString& part) { return octet.match(part).hasMatch(); });
    if (!fourNumbers)
        return Own(
            BlocksText::tr("malformed IP address \"%1\": four numbers 0 to 255 separated by dots").arg(ip));
    for (size_t i = 0; i < octets.size(); ++i) {
        octets[i] = parts[static_cast<qsizetype>(i)];
        if (octets[i].toInt() > 255)
            return Window(msg::kOctetRange, BlocksText::tr("%1 in the IP address %2").arg(octets[i], ip));
    }
    return octets;
}

// Checks run in this order: address, password, phone flag, the optional new dealer password, then
// the core's check on the whole settings.
std::variant<Steps, Refusal> MainWrite(const Values& values, const WriteExtras& extras) {
    auto octets = Octets(Text(values, "ip"));
    if (auto* refusal = std::get_if<Refusal>(&octets))
        return *refusal;
    radio::MainSettings settings;
    settings.octets = std::get<std::array<QString, 4>>(octets);
    settings.account = Text(values, "account");
    settings.password = Text(values, "password");
    if (settings.password.isEmpty())
        return Window(msg::kWritePrecheck, BlocksText::tr("the password is empty"));
    // A missing phone takes off, as the field table says; anything but on or off is refused.
    const QString phone = Text(values, "phone", kOff);
    if (phone != kOn && phone != kOff)
        return Own(BlocksText::tr("unknown telephone flag \"%1\": on or off").arg(phone));
    settings.phoneOn = phone == kOn;
    // A newDealer with no value leaves the dealer password alone; one holding empty text is
    // refused rather than written.
    const std::optional<QString> newDealer = extras.newDealer;
    if (newDealer && newDealer->isEmpty())
        return Window(msg::kWritePrecheck, BlocksText::tr("the new dealer password is empty"));
    if (auto refusal = FromCore(radio::RefuseMainInput(settings, newDealer)))
        return *refusal;
    // The closure copies settings and newDealer, so the steps do not depend on values afterwards;
    // the progress callback does nothing.
    return Steps([settings, newDealer](Link& link, int) {
        return radio::WriteMainSteps(link, settings, newDealer, [](int) {});
    });
}

std::variant<Steps, Refusal> ApnWrite(const Values& values) {
    // No local checks here: both texts go straight to the core's APN check.
    const radio::ApnSettings settings{Text(values, "name"), Text(values, "password")};
    if (auto refusal = FromCore(radio::RefuseApnInput(settings)))
        return *refusal;
    return Steps([settings](Link& link, int) { return radio::WriteApnSteps(link, settings); });
}

std::optional<GpsMode> GpsModeNamed(const QString& name) {
    return Named(kGpsModeNames, name);
}

QString GpsModeName(GpsMode mode) {
    return NameOf(kGpsModeNames, mode);
}

std::variant<Steps, Refusal> GpsWrite(const Values& values) {
    const QString modeName = Text(values, "mode");
    const std::optional<GpsMode> mode = GpsModeNamed(modeName);
    if (!mode)
        return Own(BlocksText::tr("unknown GPS mode \"%1\": off, poc or server").arg(modeName));
    // Server fields are gathered in every mode; missing ones become empty texts.
    const radio::GpsServer server{Text(values, "address"), Text(values, "serverPort"), Text(values, "phone"),
                                  Text(values, "terminalId")};
    // A server given with another mode is one the radio keeps unused (a profile's GPS block).
    const bool withServer = *mode == GpsMode::Server || values.contains(QStringLiteral("address"));
    // The digit checks apply only when a server is written, and empty port or phone pass them. For
    // mode poc with --address given, withServer is true, so the core checks the input as server
    // mode.
    if (withServer) {
        if (!AllDigits(server.port))
            return Own(BlocksText::tr("GPS server port \"%1\" must be digits").arg(server.port));
        if (!AllDigits(server.phone))
            return Own(BlocksText::tr("terminal phone number \"%1\" must be digits").arg(server.phone));
    }
    if (auto refusal = FromCore(radio::RefuseGpsInput(withServer ? GpsMode::Server : *mode, server)))
        return *refusal;
    // The radio would report its position to no one.
    if (*mode == GpsMode::Server && (server.address.isEmpty() || server.port.isEmpty()))
        return Window(msg::kWritePrecheck,
                      BlocksText::tr("GPS mode server needs --address and --server-port"));
    // The mode written is the one asked for, not the Server mode used for the core check above.
    const GpsMode chosen = *mode;
    return Steps([chosen, server, withServer](Link& link, int) {
        return radio::WriteGpsSteps(link, chosen, server, withServer);
    });
}

// An empty URL gets the precheck message; every other rule is the core's.
std::variant<Steps, Refusal> UrlWrite(const Values& values) {
    const QString url = Text(values, "url");
    if (url.isEmpty())
        return Window(msg::kWritePrecheck, BlocksText::tr("the URL is empty"));
    if (auto refusal = FromCore(radio::RefuseUrl(url)))
        return *refusal;
    return Steps([url](Link& link, int) { return radio::WriteUrlSteps(link, url); });
}

std::variant<Steps, Refusal> BootWrite(const Values& values) {
    const radio::BootLines lines{Text(values, "line1"), Text(values, "line2")};
    if (auto refusal = FromCore(radio::RefuseBootLines(lines)))
        return *refusal;
    return Steps([lines](Link& link, int) { return radio::WriteBootSteps(link, lines); });
}

// An empty password gets the dealer-specific message, the same one PrecheckMessage gives for a
// missing dealer password.
std::variant<Steps, Refusal> DealerWrite(const Values& values) {
    const QString password = Text(values, "password");
    if (password.isEmpty())
        return Window(msg::kDealerPasswordEmpty, BlocksText::tr("the new dealer password is empty"));
    if (auto refusal = FromCore(radio::RefuseNewDealerPassword(password)))
        return *refusal;
    return Steps([password](Link& link, int) { return radio::WriteDealerSteps(link, password); });
}

// Turns a main read into the keys and texts a write takes, so a read can be written back. Four
// empty octets give an empty ip rather than "..."; a phone state the read lacks becomes null.
Values MainValuesByName(const radio::MainValues& main) {
    const auto& o = main.octets;
    const bool noAddress =
        std::all_of(o.begin(), o.end(), [](const QString& octet) { return octet.isEmpty(); });
    return {
        {"ip", noAddress ? QString() : QStringList{o[0], o[1], o[2], o[3]}.join('.')},
        {"account", main.account},
        {"password", main.password},
        {"phone", main.phoneOn ? QJsonValue(*main.phoneOn ? kOn : kOff) : QJsonValue()},
    };
}

// Each run starts from a null mode alone, so a radio with no known mode reads as null, and server
// keys appear only if the server callback fires.
Steps GpsReadSteps(Values& values) {
    return [&values](Link& link, int) {
        values = {{"mode", QJsonValue()}}; // stays null when the radio holds no known mode
        return radio::ReadGpsSteps(
            link, [&values](GpsMode mode) { values["mode"] = GpsModeName(mode); },
            [&values](const radio::GpsServer& server) {
                values["address"] = server.address;
                values["serverPort"] = server.port;
                values["phone"] = server.phone;
                values["terminalId"] = server.terminalId;
            });
    };
}

} // namespace

QString BlockName(Block block) {
    return NameOf(kBlockNames, block);
}

std::optional<Block> BlockNamed(const QString& name) {
    return Named(kBlockNames, name);
}

// Looks up the English word in kBlockLabels and translates it at call time, so a language
// installed after the tables were built still applies.
QString BlockLabel(Block block) {
    return QCoreApplication::translate("BlockLabel", NameOf(kBlockLabels, block).toLatin1().constData());
}

// Matches both the block's command-line name and the key, then translates with the block as
// disambiguation, so password under apn and under dealer can read differently. An unknown pair
// returns the key unchanged.
QString FieldLabel(Block block, const QString& key) {
    const QByteArray blockName = BlockName(block).toLatin1();
    for (const FieldLabelSource& label : kFieldLabels)
        if (label.block == blockName && QLatin1StringView(label.key) == key)
            return QCoreApplication::translate("FieldLabel", label.key, label.block);
    return key;
}

// The joining pattern is translatable too, with a note telling translators it joins block and
// field.
QString FieldPathLabel(Block block, const QString& key) {
    return BlocksText::tr("%1.%2", "a field with its block").arg(BlockLabel(block), FieldLabel(block, key));
}

// The spans point into static tables, so they stay valid for the program's life; the last return
// covers a value outside the enum.
std::span<const Field> Fields(Block block) {
    switch (block) {
    case Block::Main:
        return kMainFields;
    case Block::Apn:
        return kApnFields;
    case Block::Gps:
        return kGpsFields;
    case Block::Url:
        return kUrlFields;
    case Block::Boot:
        return kBootFields;
    case Block::Dealer:
        return kDealerFields;
    }
    return {};
}

// Runs the non-text check before any writer, so the writers' Text calls meet only strings or
// absent keys.
std::variant<Steps, Refusal> CheckedWrite(Block block, const Values& values, const WriteExtras& extras) {
    if (auto refusal = NonTextValue(block, values))
        return *refusal;
    switch (block) {
    case Block::Main:
        return MainWrite(values, extras);
    case Block::Apn:
        return ApnWrite(values);
    case Block::Gps:
        return GpsWrite(values);
    case Block::Url:
        return UrlWrite(values);
    case Block::Boot:
        return BootWrite(values);
    case Block::Dealer:
        return DealerWrite(values);
    }
    // Reached only by a value outside the enum.
    return Own(BlocksText::tr("unknown block"));
}

// Every closure captures values by reference and replaces it whole when the read completes, so
// values must outlive the returned steps; a value outside the enum gives default-made Steps.
Steps ReadSteps(Block block, Values& values) {
    switch (block) {
    case Block::Main:
        return [&values](Link& link, int) {
            return radio::ReadMainSteps(
                link, [&values](const radio::MainValues& main) { values = MainValuesByName(main); },
                [](int) {});
        };
    case Block::Apn:
        return [&values](Link& link, int) {
            return radio::ReadApnSteps(link, [&values](const radio::ApnSettings& apn) {
                values = {{"name", apn.name}, {"password", apn.password}};
            });
        };
    case Block::Gps:
        return GpsReadSteps(values);
    case Block::Url:
        return [&values](Link& link, int) {
            return radio::ReadUrlSteps(link, [&values](const QString& url) { values = {{"url", url}}; });
        };
    // Boot lines the radio holds in no known form come back as null rather than empty text.
    case Block::Boot:
        return [&values](Link& link, int) {
            return radio::ReadStoredBootSteps(link, [&values](const radio::StoredBootLines& lines) {
                const auto value = [](const std::optional<QString>& line) {
                    return line ? QJsonValue(*line) : QJsonValue();
                };
                values = {{"line1", value(lines.line1)}, {"line2", value(lines.line2)}};
            });
        };
    case Block::Dealer:
        return [&values](Link& link, int) {
            return radio::ReadDealerSteps(link, [&values](const QString& password) {
                values = {{"password", password}};
            });
        };
    }
    return {};
}

// A missing dealer password wins only for the dealer block. Otherwise reads share one message, and
// writes use the boot message only for the boot block; dealer, write and Port give the general
// write message.
QString PrecheckMessage(Block block, bool write, Missing missing) {
    if (block == Block::Dealer && missing == Missing::DealerPassword)
        return msg::kDealerPasswordEmpty;
    if (!write)
        return msg::kReadPrecheck;
    return block == Block::Boot ? msg::kBootWritePrecheck : msg::kWritePrecheck;
}

// Passes no extras, so a profile never sets the dealer password through the main block. An Own
// refusal, whose detail is empty, gets "profile block gps" as its detail; a window refusal gets it
// as a prefix, as in "profile block main: the password is empty".
std::variant<Steps, Refusal> CheckedProfileWrite(Block block, const Values& values) {
    auto steps = CheckedWrite(block, values);
    if (const auto* refusal = std::get_if<Refusal>(&steps)) {
        const QString where = BlocksText::tr("profile block %1").arg(BlockLabel(block));
        return Refusal{refusal->message, refusal->detail.isEmpty() ? where : where + ": " + refusal->detail};
    }
    return steps;
}

} // namespace pttprog::cli
