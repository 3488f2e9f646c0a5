/*
 * Turns the argument list into Options plus help, version or error flags. Help and version are
 * noted and scanning goes on. A bare switch sets a flag. A value flag takes "--name=value" or the
 * next argument, and its handler both stores and validates the value. The first unknown flag,
 * missing value or invalid value stops parsing with a message in error. Parser carries state
 * between handlers, so the first --baud replaces the default and later ones add to it.
 */
#include "sim/options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string_view>

namespace pttprog::sim {

namespace {

constexpr std::size_t kMaxPasswordLength = 7; // the dealer password field holds a length byte and 7 bytes

// For hex, an optional 0x prefix is dropped. The whole text must be consumed and fit the type:
// "0x48" gives 0x48, while "48g", "", "0x" and 300 for uint8_t give nullopt.
template <typename Number> std::optional<Number> parseNumber(std::string_view text, int base = 10) {
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X")))
        text.remove_prefix(2);
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<uint16_t> parseAddress(std::string_view text) {
    return parseNumber<uint16_t>(text, 16);
}

// "1F" alone gives the range 0x1F to 0x1F; "10-1F" gives 0x10 to 0x1F. "1F-10", "-10" and "10-"
// are rejected.
std::optional<AddressRange> parseRange(std::string_view text) {
    const auto dash = text.find('-');
    const auto first = parseAddress(text.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : parseAddress(text.substr(dash + 1));
    if (!first || !last || *last < *first)
        return std::nullopt;
    return AddressRange{*first, *last};
}

// \r, \n, \t, \\ and \xHH, so that a shell can pass line ends and any byte.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and is rejected.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            // Takes up to the next two characters, and all of them must be hex: "\x0D" gives a
            // carriage return. Only at the very end of the text can a single digit pass, because
            // substr returns fewer characters there.
            const auto code = parseNumber<uint8_t>(text.substr(i + 1, 2), 16);
            if (!code)
                return std::nullopt;
            out += static_cast<char>(*code);
            // Skips the hex digits; the loop's ++i then moves past them.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Each handler reads one flag's value into the options; false when the value is not valid.
using ValueHandler = std::function<bool(Options&, std::string_view)>;
using SwitchHandler = std::function<void(Options&)>;

// valueFlags captures this, so the map it returns must not outlive the Parser; parseCommandLine
// keeps both local.
struct Parser {
    bool baudGiven = false;

    std::map<std::string_view, ValueHandler> valueFlags() {
        return {
            {"--baud",
             [this](Options& o, std::string_view v) {
                 // The first --baud drops the default 4800; later ones append to it, and
                 // duplicates are kept.
                 if (!baudGiven)
                     o.baudRates.clear();
                 baudGiven = true;
                 // The <= bound parses the piece after a trailing comma too, so "4800," fails on
                 // the empty piece; "4800,9600" gives two rates. Zero is rejected.
                 for (std::size_t start = 0; start <= v.size();) {
                     const auto comma = std::min(v.find(',', start), v.size());
                     const auto rate = parseNumber<uint32_t>(v.substr(start, comma - start));
                     if (!rate || *rate == 0)
                         return false;
                     o.baudRates.push_back(*rate);
                     start = comma + 1;
                 }
                 return true;
             }},
            {"--password",
             [](Options& o, std::string_view v) {
                 // Stored even when invalid, since the returned error stops parsing anyway. The
                 // length is counted in bytes, so the limit is 7 bytes, not 7 characters.
                 o.password = v;
                 return !v.empty() && v.size() <= kMaxPasswordLength;
             }},
            {"--version-text",
             [](Options& o, std::string_view v) {
                 const auto text = unescape(v);
                 // On a bad escape the text becomes empty, and the false return reports the error.
                 o.versionText = text.value_or("");
                 return text.has_value();
             }},
            {"--memory",
             [](Options& o, std::string_view v) {
                 o.memoryFile = v;
                 return !v.empty();
             }},
            {"--link",
             [](Options& o, std::string_view v) {
                 o.link = v;
                 return !v.empty();
             }},
            {"--ignore-writes",
             [](Options& o, std::string_view v) {
                 o.ignoreWrites = parseRange(v);
                 return o.ignoreWrites.has_value();
             }},
            {"--ignore-writes-once",
             [](Options& o, std::string_view v) {
                 o.ignoreWritesOnce = parseRange(v);
                 return o.ignoreWritesOnce.has_value();
             }},
            {"--unacked-write-once",
             [](Options& o, std::string_view v) {
                 o.unackedWriteOnce = parseRange(v);
                 return o.unackedWriteOnce.has_value();
             }},
            {"--hangup-after",
             [](Options& o, std::string_view v) {
                 o.hangupAfter = parseNumber<uint64_t>(v);
                 // Both 0 and unparsable text fail, so a returned value of N is at least 1.
                 return o.hangupAfter.value_or(0) > 0;
             }},
        };
    }

    // Static because the switches keep no state between arguments.
    static std::map<std::string_view, SwitchHandler> switchFlags() {
        return {
            {"--echo", [](Options& o) { o.echo = true; }},
            {"--wire-echo", [](Options& o) { o.wireEcho = true; }},
            {"--log", [](Options& o) { o.log = true; }},
            {"--absent", [](Options& o) { o.absent = true; }},
            {"--silent", [](Options& o) { o.silent = true; }},
            {"--ok-login", [](Options& o) { o.okLogin = true; }},
            {"--nak-writes", [](Options& o) { o.nakWrites = true; }},
            {"--split", [](Options& o) { o.split = true; }},
            {"--extra-byte", [](Options& o) { o.extraByte = true; }},
        };
    }
};

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    Parser parser;
    const auto valueFlags = parser.valueFlags();
    const auto switchFlags = Parser::switchFlags();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Help and version do not stop the scan, so a later bad argument still fills error; main
        // checks help and version before error.
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            continue;
        }
        if (arg == "--version") {
            result.version = true;
            continue;
        }
        const auto equals = arg.find('=');
        const auto name = arg.substr(0, equals);
        // A switch written with "=value" is not matched here and falls through to the value
        // lookup, which does not know it, so "--echo=1" is an unknown argument.
        if (const auto s = switchFlags.find(name);
            s != switchFlags.end() && equals == std::string_view::npos) {
            s->second(result.options);
            continue;
        }
        const auto v = valueFlags.find(name);
        if (v == valueFlags.end()) {
            result.error = "unknown argument: " + std::string(arg);
            return result;
        }
        std::string_view value;
        // "--password=" yields an empty value, which then fails validation. Without '=', the next
        // argument is taken even when it starts with "--": "--link --echo" sets link to "--echo".
        if (equals != std::string_view::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else {
            result.error = std::string(name) + " needs a value";
            return result;
        }
        if (!v->second(result.options, value)) {
            result.error = "invalid value for " + std::string(name) + ": " + std::string(value);
            return result;
        }
    }
    return result;
}

std::string usageText(const std::string& programName) {
    // The defaults quoted in this text repeat the initializers in Options and are not taken from
    // them.
    return "Usage: " + programName + R"( [options]
A simulated push-to-talk radio on a pseudo-terminal. Prints the path of the terminal the
programming tool opens (one line on stdout), then runs until SIGINT or SIGTERM.

The terminal stands for a programming cable that stays plugged in; radios come and go on it:
  SIGUSR1               unplug the radio (it answers nothing), or plug it back in
  SIGUSR2               plug in a new radio instead: erased memory, the --password one

  --baud RATE           answer only while the line is set to RATE (default 4800); give it
                        several times, or as RATE,RATE,..., for several speeds
  --password TEXT       initial dealer password, 1 to 7 bytes (default 470258); stored at 0x0048
  --version-text TEXT   answer to "Ver_R" (default "PTT-SIM V1.0\r\n"); \r \n \t \\ \xHH escapes
  --memory FILE         512-byte memory image, saved after every write; when the file exists
                        it is loaded at start and its dealer password wins over --password
  --link PATH           also make a symlink PATH to the terminal; removed on exit
  --absent              start with no radio on the cable (as after SIGUSR1)
  --echo                echo what is heard until "ATE0" + CR
  --wire-echo           echo everything heard, "ATE0" or not, as a one-wire cable does
  --log                 print every frame on stderr: seconds since start, baud rate,
                        direction (heard, sent, or ignored when heard at a foreign speed), hex bytes
  --version             print the program's version
  -h, --help            this text

Faults:
  --silent              never answer
  --ok-login            answer every login with "OK"
  --nak-writes          answer writes with 0x15 and store nothing
  --ignore-writes A-B   acknowledge writes but do not store bytes at hex addresses A to B
  --ignore-writes-once A-B
                        the same for the first write that reaches A to B; later ones are stored
  --unacked-write-once A-B
                        store the first write that reaches A to B but send no acknowledgement,
                        as when the reply is lost on the line
  --split               send each reply in three pieces 120 ms apart (two when three would
                        take over 400 ms)
  --extra-byte          send one stray byte (0x00) after each read or write reply
  --hangup-after N      drop the line, as a pulled cable, once N bytes were received

Values may also be given as --flag=value.
)";
}

} // namespace pttprog::sim
