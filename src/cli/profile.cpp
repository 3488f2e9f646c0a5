/*
 * Reads, checks, edits and writes the profile JSON, and decides which blocks a save keeps.
 * ParseProfile checks the raw bytes in stages: JSON syntax, repeated keys, the root keys, format
 * and version, each block against its field table, and last the shared memory. KeepWritableBlocks
 * trims a freshly read profile to the owner of the shared memory and to the blocks CheckedWrite
 * accepts, and ProfileJson then writes it out. Differences, KeepWritableBlocks and
 * RefuseUnwrittenValue apply the same GPS rule: outside mode "server", only the GPS mode is
 * written or compared. A Profile is a vector of blocks, and BlockValues searches it linearly.
 */
#include "cli/profile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace pttprog::cli {

namespace {

// Gives tr() the "Profile" translation context, so every message in this file shares one catalogue
// context.
struct ProfileText {
    Q_DECLARE_TR_FUNCTIONS(Profile)
};

const QString kFormat = QStringLiteral("pttprog-profile");

// Every structural problem reads "not a usable profile: ..." with an empty detail; the specifics
// go into the message itself.
Refusal Invalid(const QString& detail) {
    return {ProfileText::tr("not a usable profile: %1").arg(detail), {}};
}

// Searches the block's field table linearly, matching the key exactly and with case.
bool KnownKey(Block block, const QString& key) {
    for (const Field& field : Fields(block))
        if (field.key == key)
            return true;
    return false;
}

// Unknown keys are checked before missing ones, so a misspelled required key such as "acount" is
// reported as unknown rather than as missing "account".
std::optional<Refusal> BadBlockValues(Block block, const QJsonValue& value) {
    const QString name = BlockName(block);
    if (!value.isObject())
        return Invalid(ProfileText::tr("block \"%1\" is not an object").arg(name));
    const QJsonObject values = value.toObject();
    for (auto it = values.begin(); it != values.end(); ++it)
        if (!KnownKey(block, it.key()))
            return Invalid(ProfileText::tr("block \"%1\" has no value \"%2\"").arg(name, it.key()));
    // A field that is not required may be left out; Differences then compares the radio's value
    // with field.absent.
    for (const Field& field : Fields(block))
        if (field.required && !values.contains(field.key))
            return Invalid(ProfileText::tr("block \"%1\" lacks \"%2\"").arg(name, field.key));
    return std::nullopt;
}

// A GPS block that holds a server: in mode "server", or kept unused in another mode.
bool HoldsGpsServer(const Values& gps) {
    // Any "address" key counts, whatever its value, so a block in another mode that carries an
    // address is treated as holding a server.
    return gps.value("mode").toString() == QStringLiteral("server") ||
           gps.contains(QStringLiteral("address"));
}

// Counts a dormant server as well. ParseProfile uses it, while GpsServerMode below matches mode
// "server" only.
bool GpsServerIn(const Profile& profile) {
    const Values* gps = BlockValues(profile, Block::Gps);
    return gps && HoldsGpsServer(*gps);
}

bool GpsServerMode(const Profile& profile) {
    const Values* gps = BlockValues(profile, Block::Gps);
    return gps && gps->value("mode").toString() == QStringLiteral("server");
}

// Values a write refuses (or cannot take at all) were never set by a window: an erased radio,
// or another block's bytes.
QString Unwritable(const ProfileBlock& block) {
    // CheckedWrite's refusal is the test of writability. The detail is added in parentheses when
    // given, and an empty result means the write would be accepted.
    auto steps = CheckedWrite(block.block, block.values);
    if (auto* refusal = std::get_if<Refusal>(&steps))
        return refusal->detail.isEmpty() ? refusal->message
                                         : ProfileText::tr("%1 (%2)").arg(refusal->message, refusal->detail);
    return {};
}

// A radio in another GPS mode may keep a server in the shared memory (set once, then the mode
// changed): when its boot lines read as nothing usable and the server's fields would be taken
// by a write, the server owns the memory, so that a clone keeps it.
bool DormantGpsServer(const Profile& read) {
    const Values* gps = BlockValues(read, Block::Gps);
    const Values* boot = BlockValues(read, Block::Boot);
    // Boot lines that CheckedWrite accepts own the memory, and the function returns false at once.
    // With boot lines it refuses, or none read, the GPS values are tried as a server.
    if (!gps || (boot && Unwritable({Block::Boot, *boot}).isEmpty()))
        return false;
    Values asServer = *gps;
    // Forces the mode to "server" so that CheckedWrite checks the server fields as a write in that
    // mode would.
    asServer.insert("mode", QStringLiteral("server"));
    return Unwritable({Block::Gps, asServer}).isEmpty();
}

// The terminal phone number is stored zero-filled and read back without its leading zeros.
QJsonValue Comparable(Block block, const QString& key, QJsonValue value) {
    // For example, "00123" and "123" both compare as "123", so a phone number the radio reads back
    // unpadded is not reported as a difference.
    if (block == Block::Gps && key == QStringLiteral("phone") && value.isString()) {
        QString phone = value.toString();
        while (phone.startsWith('0'))
            phone.remove(0, 1);
        return phone;
    }
    return value;
}

// A JSON string's text from its opening quote at `at`; at is left after the closing quote.
QString JsonString(const QByteArray& json, qsizetype& at) {
    // Decodes escapes itself because RepeatedKey scans the raw bytes. Plain bytes gather in raw
    // and are decoded as UTF-8 in runs, flushed before each escape so that a multibyte sequence is
    // never split.
    QString text;
    QByteArray raw;
    const auto flush = [&text, &raw] {
        text += QString::fromUtf8(raw);
        raw.clear();
    };
    // There is no validation here: ParseProfile calls RepeatedKey only after QJsonDocument has
    // accepted the same bytes.
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\') {
            raw += json[at];
            continue;
        }
        flush();
        const char escaped = json.at(++at);
        if (escaped == 'u') {
            text += QChar(json.mid(at + 1, 4).toUShort(nullptr, 16));
            at += 4;
            continue;
        }
        // The letters b, f, n, r and t map to their control characters. Any other escaped
        // character stands for itself: \" gives index -1, so a '"' is appended.
        static const QByteArray from = "bfnrt";
        static const QByteArray to = "\b\f\n\r\t";
        const qsizetype index = from.indexOf(escaped);
        text += QChar::fromLatin1(index < 0 ? escaped : to[index]);
    }
    flush();
    // Steps past the closing quote so the caller's scan resumes after the string.
    ++at;
    return text;
}

// The first key given twice within one object, as "blocks.main.ip", in a document the JSON
// parser has taken (which keeps only the last of the two, silently).
std::optional<QString> RepeatedKey(const QByteArray& json) {
    // expectKey marks that the next string is a key. It is set when an object opens and after each
    // comma within one, so strings in value position are passed over.
    struct Container {
        bool object = false;
        QString path;
        QSet<QString> keys;
        bool expectKey = false;
    };
    std::vector<Container> open;
    QString lastKey;
    // Whitespace, colons, numbers and literals only advance; only strings, brackets and commas
    // change the state.
    for (qsizetype at = 0; at < json.size();) {
        const char c = json[at];
        if (c == '"') {
            const QString text = JsonString(json, at);
            if (open.empty() || !open.back().object || !open.back().expectKey)
                continue;
            Container& object = open.back();
            // In {"blocks":{"main":{"ip":1,"ip":2}}}, the keys give the paths "blocks",
            // "blocks.main" and "blocks.main.ip", and the second "ip" returns "blocks.main.ip".
            const QString path = object.path.isEmpty() ? text : object.path + '.' + text;
            if (object.keys.contains(text))
                return path;
            object.keys.insert(text);
            object.expectKey = false;
            // A key precedes its value, so lastKey names the container that a following '{' or '['
            // opens.
            lastKey = path;
            continue;
        }
        if (c == '{' || c == '[') {
            const bool inObject = !open.empty() && open.back().object;
            // A container opened inside an array gets an empty path, so keys within it are
            // reported without a prefix.
            open.push_back({c == '{', inObject ? lastKey : QString(), {}, c == '{'});
        } else if (c == '}' || c == ']') {
            if (!open.empty())
                open.pop_back();
        } else if (c == ',' && !open.empty() && open.back().object) {
            open.back().expectKey = true;
        }
        ++at;
    }
    return std::nullopt;
}

} // namespace

// The first match wins. The pointer points into profile and is good only while the vector is left
// unchanged.
const Values* BlockValues(const Profile& profile, Block block) {
    for (const auto& [known, values] : profile)
        if (known == block)
            return &values;
    return nullptr;
}

std::vector<Block> OverwrittenBlocks(const Profile& profile) {
    // A profile with the GPS block alone gives shared = true, so both Boot and Gps are listed, in
    // kProfileOrder.
    const bool shared = BlockValues(profile, Block::Boot) || BlockValues(profile, Block::Gps);
    std::vector<Block> blocks;
    for (Block block : kProfileOrder)
        if (BlockValues(profile, block) || (shared && (block == Block::Boot || block == Block::Gps)))
            blocks.push_back(block);
    return blocks;
}

std::vector<Difference> Differences(const ProfileBlock& wanted, const Values& held) {
    const bool modeOnly = wanted.block == Block::Gps && !HoldsGpsServer(wanted.values);
    std::vector<Difference> differences;
    for (const Field& field : Fields(wanted.block)) {
        if (modeOnly && field.key != QStringLiteral("mode"))
            continue;
        // A value the profile leaves out counts as field.absent, what the write sends. A value the
        // radio lacks becomes null and is shown as "(unknown)".
        const QJsonValue profileValue = wanted.values.value(field.key).isUndefined()
                                            ? QJsonValue(field.absent)
                                            : wanted.values.value(field.key);
        const QJsonValue radioValue =
            held.value(field.key).isUndefined() ? QJsonValue() : held.value(field.key);
        // The values are compared after Comparable, but the reported Difference keeps the values
        // as they came.
        if (Comparable(wanted.block, field.key, profileValue) !=
            Comparable(wanted.block, field.key, radioValue))
            differences.push_back({wanted.block, field.key, profileValue, radioValue});
    }
    return differences;
}

std::vector<LeftOut> KeepWritableBlocks(Profile& profile) {
    std::vector<LeftOut> leftOut;
    const bool serverMode = GpsServerMode(profile);
    // Decided once, on the whole profile as read, before any block is trimmed.
    const bool serverOwns = serverMode || DormantGpsServer(profile);
    Profile kept;
    for (ProfileBlock& block : profile) {
        if (block.block == Block::Boot && serverOwns) {
            leftOut.push_back(
                {block.block, serverMode
                                  ? ProfileText::tr("its memory holds the GPS server (GPS mode server)")
                                  : ProfileText::tr("its memory holds a GPS server the radio keeps "
                                                    "unused (the boot lines hold nothing usable)")});
            continue;
        }
        // The boot lines own the memory, so only the mode is kept, and Unwritable checks this
        // reduced block.
        if (block.block == Block::Gps && !serverOwns)
            block.values = Values{{"mode", block.values.value("mode")}};
        if (QString reason = Unwritable(block); !reason.isEmpty()) {
            leftOut.push_back(
                {block.block, ProfileText::tr("the radio holds no usable value: %1").arg(reason)});
            continue;
        }
        kept.push_back(std::move(block));
    }
    // Blocks CheckedWrite refuses are gone, and the rest keep their order.
    profile = std::move(kept);
    return leftOut;
}

// QJsonObject keeps its keys sorted, so blocks appear by name. ParseProfile reads them back in
// kProfileOrder whatever their order in the file.
QByteArray ProfileJson(const Profile& profile) {
    QJsonObject blocks;
    for (const auto& [block, values] : profile)
        blocks.insert(BlockName(block), values);
    const QJsonObject root{{"format", kFormat}, {"version", kProfileVersion}, {"blocks", blocks}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<FieldPath> FieldPathNamed(const QString& path) {
    // Splits at the first dot: "main.account" gives the block "main" and the key "account". A path
    // with no dot is refused.
    const qsizetype dot = path.indexOf('.');
    const std::optional<Block> block = BlockNamed(path.left(dot));
    if (dot < 0 || !block || !KnownKey(*block, path.mid(dot + 1)))
        return std::nullopt;
    return FieldPath{*block, path.mid(dot + 1)};
}

// The value is stored as a JSON string and checked only later by the block's write check. Only the
// first block with that name is changed.
std::optional<Refusal> SetProfileValue(Profile& profile, const QString& path, const QString& value) {
    const std::optional<FieldPath> field = FieldPathNamed(path);
    if (!field)
        return Refusal{ProfileText::tr("unknown field \"%1\"").arg(path),
                       ProfileText::tr("a field is named by its block and name, as verify prints it, e.g. "
                                       "main.account")};
    for (auto& [block, values] : profile)
        if (block == field->block) {
            values.insert(field->key, value);
            return std::nullopt;
        }
    return Refusal{
        ProfileText::tr("the profile holds no block \"%1\" for \"%2\"").arg(BlockLabel(field->block), path),
        ProfileText::tr("a value is given only for a block the profile writes, so that a radio "
                        "never gets half a block")};
}

std::optional<Refusal> RefuseUnwrittenValue(const Profile& profile, const QString& path) {
    const std::optional<FieldPath> field = FieldPathNamed(path);
    // Lets through what the write does send: any field outside GPS, the mode itself, and every GPS
    // field in mode "server". Paths SetProfileValue refuses also pass here. The runner calls this
    // after all --set values are applied, so --set gps.mode=server lets the other GPS fields
    // through.
    if (!field || field->block != Block::Gps || field->key == QStringLiteral("mode") ||
        GpsServerMode(profile))
        return std::nullopt;
    const Values* gps = BlockValues(profile, Block::Gps);
    return Refusal{
        ProfileText::tr("%1 is not written in GPS mode \"%2\"")
            .arg(FieldPathLabel(field->block, field->key), gps ? gps->value("mode").toString() : QString()),
        ProfileText::tr("the radio keeps a GPS server, phone and terminal ID in mode server only")};
}

std::variant<Profile, Refusal> ParseProfile(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Invalid(ProfileText::tr("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    // Runs after fromJson because JsonString relies on well-formed input. QJsonDocument keeps only
    // the last of two equal keys, so it could not report one itself.
    if (const auto repeated = RepeatedKey(json))
        return Invalid(ProfileText::tr("\"%1\" is given twice").arg(*repeated));
    // A root that is not an object (an array) gives an empty object, and the format check then
    // refuses it.
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != QStringLiteral("format") && it.key() != QStringLiteral("version") &&
            it.key() != QStringLiteral("blocks"))
            return Invalid(ProfileText::tr("unknown key \"%1\"").arg(it.key()));
    if (root.value("format").toString() != kFormat)
        return Invalid(ProfileText::tr("\"format\" is not \"%1\"").arg(kFormat));
    const QJsonValue versionValue = root.value("version");
    if (!versionValue.isDouble())
        return Invalid(
            ProfileText::tr("\"version\" must be the number %1, without quotes").arg(kProfileVersion));
    const int version = versionValue.toInt(-1);
    // With "version": 2 this gives "format version 2; this program reads version 1".
    if (version != kProfileVersion)
        return Invalid(ProfileText::tr("format version %1; this program reads version %2")
                           .arg(root.value("version").toVariant().toString())
                           .arg(kProfileVersion));
    // A missing or non-object "blocks" gives an empty object and ends in "it holds no block".
    const QJsonObject blocks = root.value("blocks").toObject();
    for (auto it = blocks.begin(); it != blocks.end(); ++it)
        if (!BlockNamed(it.key()))
            return Invalid(ProfileText::tr("unknown block \"%1\"").arg(it.key()));
    Profile profile;
    // Builds the blocks in kProfileOrder, whatever their order in the file, the order the Profile
    // type promises.
    for (Block block : kProfileOrder) {
        const QJsonValue value = blocks.value(BlockName(block));
        if (value.isUndefined())
            continue;
        if (auto refusal = BadBlockValues(block, value))
            return *refusal;
        profile.push_back({block, value.toObject()});
    }
    if (profile.empty())
        return Invalid(ProfileText::tr("it holds no block"));
    // GpsServerIn counts a dormant server too, so boot lines beside any GPS address are refused.
    if (GpsServerIn(profile) && BlockValues(profile, Block::Boot))
        return Invalid(
            ProfileText::tr("it holds both the boot lines and a GPS server; they share the radio's "
                            "memory, so a profile holds only the one the radio uses"));
    return profile;
}

} // namespace pttprog::cli
