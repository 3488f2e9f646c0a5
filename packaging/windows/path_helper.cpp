// pttprog-path.exe, run by the installer and the uninstaller (it is not installed):
//   pttprog-path.exe add RECORD-KEY FOLDER
//       puts FOLDER on the system PATH unless it is there already, and then records the text it
//       appended as the value PathAdded of HKLM\RECORD-KEY; a folder already there is left to
//       whoever put it there.
//   pttprog-path.exe remove RECORD-KEY
//       takes out what PathAdded records, and the record.
// The installer's own strings hold 1,023 characters and would cut a longer PATH; here the value
// is read and written whole, in its own type, and every other entry stays as it was.
// Exit status: 0 done, 2 wrong arguments, 3 the registry refused.

#include "system_path.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace {

namespace system_path = pttprog::system_path;

constexpr wchar_t kEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t kPathValue[] = L"Path";
constexpr wchar_t kRecordValue[] = L"PathAdded";

enum ExitStatus { kDone = 0, kUsage = 2, kRegistryRefused = 3 };

struct CloseKey {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, CloseKey>;

struct FreeArguments {
    void operator()(LPWSTR* arguments) const { LocalFree(arguments); }
};

// The installer's own key is made when missing; the uninstaller only opens it.
Key OpenKey(const std::wstring& name, REGSAM access, bool make = true) {
    HKEY key = nullptr;
    const LSTATUS status =
        make ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, access | KEY_WOW64_64KEY,
                               nullptr, &key, nullptr)
             : RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, access | KEY_WOW64_64KEY, &key);
    return status == ERROR_SUCCESS ? Key(key) : Key();
}

struct Text {
    std::wstring value;
    DWORD type = REG_EXPAND_SZ;
};

// A string value whole, however long; an absent one is empty. Nothing when it cannot be read
// or is not text.
std::optional<Text> Read(HKEY key, const wchar_t* name) {
    for (;;) {
        DWORD type = 0;
        DWORD bytes = 0;
        LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
        if (status == ERROR_FILE_NOT_FOUND)
            return Text{};
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return std::nullopt;
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
        if (status == ERROR_MORE_DATA)
            continue; // it grew between the two calls
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        value.resize(bytes / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0')
            value.pop_back();
        return Text{value, type};
    }
}

bool Write(HKEY key, const wchar_t* name, const Text& text) {
    const auto bytes = static_cast<DWORD>((text.value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, name, 0, text.type, reinterpret_cast<const BYTE*>(text.value.c_str()),
                          bytes) == ERROR_SUCCESS;
}

// Open consoles and Explorer read the new PATH when told.
void AnnounceChange() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
}

ExitStatus Add(const std::wstring& recordKey, const std::wstring& folder) {
    const Key environment = OpenKey(kEnvironmentKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
    const Key record = OpenKey(recordKey, KEY_SET_VALUE);
    if (!environment || !record)
        return kRegistryRefused;
    const std::optional<Text> path = Read(environment.get(), kPathValue);
    if (!path)
        return kRegistryRefused;
    if (system_path::Holds(path->value, folder))
        return kDone;
    const std::wstring added = system_path::AppendedEntry(path->value, folder);
    // The record first: a PATH entry nobody recorded would outlive the uninstall.
    if (!Write(record.get(), kRecordValue, Text{added, REG_SZ}))
        return kRegistryRefused;
    if (!Write(environment.get(), kPathValue, Text{path->value + added, path->type})) {
        RegDeleteValueW(record.get(), kRecordValue);
        return kRegistryRefused;
    }
    AnnounceChange();
    return kDone;
}

ExitStatus Remove(const std::wstring& recordKey) {
    const Key record = OpenKey(recordKey, KEY_QUERY_VALUE | KEY_SET_VALUE, false);
    if (!record)
        return kDone; // nothing was recorded
    const Key environment = OpenKey(kEnvironmentKey, KEY_QUERY_VALUE | KEY_SET_VALUE);
    if (!environment)
        return kRegistryRefused;
    const std::optional<Text> added = Read(record.get(), kRecordValue);
    const std::optional<Text> path = Read(environment.get(), kPathValue);
    if (!added || !path)
        return kRegistryRefused;
    if (const auto without = system_path::WithoutAppended(path->value, added->value)) {
        if (!Write(environment.get(), kPathValue, Text{*without, path->type}))
            return kRegistryRefused;
        AnnounceChange();
    }
    RegDeleteValueW(record.get(), kRecordValue);
    return kDone;
}

ExitStatus Run(std::span<const LPWSTR> arguments) {
    const std::wstring command = arguments.size() > 1 ? arguments[1] : L"";
    if (command == L"add" && arguments.size() == 4)
        return Add(arguments[2], arguments[3]);
    if (command == L"remove" && arguments.size() == 3)
        return Remove(arguments[2]);
    return kUsage;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    const std::unique_ptr<LPWSTR, FreeArguments> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!arguments)
        return kUsage;
    return Run(std::span<const LPWSTR>(arguments.get(), static_cast<std::size_t>(count)));
}
