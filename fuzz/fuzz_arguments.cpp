// The argument parser and the write checks: arguments are zero-separated in the input. What a
// write accepts holds no control character and is text the radio can take.
#include "cli/arguments.h"
#include "protocol/codecs.h"
#include "serial/osname.h"

#include <cstdlib>

using namespace pttprog;
using namespace pttprog::cli;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments{QStringLiteral("pttprog-cli")};
    for (const QByteArray& argument : bytes.split('\0'))
        arguments << NameFromOs(argument);
    const CommandLine line = ParseCommandLine(arguments);
    if (line.error || line.help || line.invocation.command != Command::Write)
        return 0;
    const Invocation& call = line.invocation;
    const auto checked = CheckedWrite(call.block, call.values, {call.newDealer});
    if (std::holds_alternative<Refusal>(checked))
        return 0;
    for (auto it = call.values.begin(); it != call.values.end(); ++it) {
        const QString text = it.value().toString();
        for (QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                std::abort(); // a control character was accepted
        if (!ToRadioText(text))
            std::abort(); // accepted text the radio cannot take
    }
    return 0;
}
