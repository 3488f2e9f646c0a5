#pragma once
// The radio's blocks as the command line names them: their values by name (as printed, as held
// in a profile, as given to a write), the checks on those values, and the command steps that
// the shared exchange runs for each. Every frame and check comes from the protocol core.

#include "protocol/radio.h"

#include <QJsonObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <variant>

namespace pttprog::cli {

enum class Block { Main, Apn, Gps, Url, Boot, Dealer };

// The order in which a profile is read and written. The boot lines share their bytes with the
// GPS server, so the GPS block follows them and wins; the dealer password changes the login of
// every later exchange, so it comes last.
inline constexpr std::array<Block, 6> kProfileOrder{Block::Main, Block::Apn, Block::Url,
                                                    Block::Boot, Block::Gps, Block::Dealer};

QString BlockName(Block block);
std::optional<Block> BlockNamed(const QString& name);

// How a human text names a block and a field of it, in the language of the moment: in English
// the command line's own words ("main", "account"), in Chinese the window's (主参数, 账号).
QString BlockLabel(Block block);
QString FieldLabel(Block block, const QString& key);
// A field named on its own: "main.account" in English, as --set and verify name it.
QString FieldPathLabel(Block block, const QString& key);

// A block's values by name. Texts are strings; a value the radio holds in no known form is null.
using Values = QJsonObject;

// One value of a block: its name, the option that gives it on the command line ("" for the
// positional argument), whether a write needs it, and what a write takes when it is absent.
struct Field {
    QString key;
    QString option;
    QString valueName;
    bool required;
    QString absent = {};
};
std::span<const Field> Fields(Block block);

// Input that must not reach the radio: the text a window would show, and what exactly was wrong.
struct Refusal {
    QString message;
    QString detail;
};

using Steps = BlockSteps;

// What a write needs beyond the block's own values.
struct WriteExtras {
    std::optional<QString> newDealer; // main block: also set the dealer password, as the check box does
};

// Checks the values as the windows check their boxes and returns the steps that write them,
// or why they must not be written. Absent optional values take the windows' defaults.
std::variant<Steps, Refusal> CheckedWrite(Block block, const Values& values, const WriteExtras& extras = {});

// A profile block's write, checked as CheckedWrite checks it; a refusal names the block.
std::variant<Steps, Refusal> CheckedProfileWrite(Block block, const Values& values);

// Steps that read the block into values.
Steps ReadSteps(Block block, Values& values);

// The text a window shows when the port or the dealer password is missing, for a read or a
// write of this block.
enum class Missing { Port, DealerPassword };
QString PrecheckMessage(Block block, bool write, Missing missing);

} // namespace pttprog::cli
