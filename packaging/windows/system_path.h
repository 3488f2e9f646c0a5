// The installer's changes to the system PATH, as text: what it appends and how it takes that out
// again. Every other entry stays byte for byte and in its place; nothing here has a length limit.
#pragma once

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>

namespace pttprog::system_path {

// Folders as Windows compares them: letter case aside, and with or without a final backslash.
inline bool SameFolder(std::wstring_view a, std::wstring_view b) {
    const auto trimmed = [](std::wstring_view folder) {
        return folder.ends_with(L'\\') ? folder.substr(0, folder.size() - 1) : folder;
    };
    a = trimmed(a);
    b = trimmed(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

struct Entry {
    std::size_t begin;
    std::size_t end;
};

// The last entry of `path` naming `folder`.
inline std::optional<Entry> LastEntry(std::wstring_view path, std::wstring_view folder) {
    std::optional<Entry> found;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t separator = path.find(L';', begin);
        const std::size_t end = separator == std::wstring_view::npos ? path.size() : separator;
        if (end > begin && SameFolder(path.substr(begin, end - begin), folder))
            found = Entry{begin, end};
        begin = end + 1;
    }
    return found;
}

inline bool Holds(std::wstring_view path, std::wstring_view folder) {
    return LastEntry(path, folder).has_value();
}

// The text that, appended to `path`, makes `folder` its last entry.
inline std::wstring AppendedEntry(std::wstring_view path, std::wstring_view folder) {
    std::wstring added(path.empty() || path.ends_with(L';') ? L"" : L";");
    return added.append(folder);
}

// `path` without what AppendedEntry added: that very text when the path still ends with it,
// else the last entry naming its folder with one separator. Nothing when the folder is gone.
inline std::optional<std::wstring> WithoutAppended(std::wstring_view path, std::wstring_view added) {
    const std::wstring_view folder = added.starts_with(L';') ? added.substr(1) : added;
    if (folder.empty())
        return std::nullopt;
    const std::size_t rest = path.size() - std::min(path.size(), added.size());
    if (path.ends_with(added) && (added.starts_with(L';') || rest == 0 || path[rest - 1] == L';'))
        return std::wstring(path.substr(0, rest));
    const std::optional<Entry> entry = LastEntry(path, folder);
    if (!entry)
        return std::nullopt;
    std::wstring without(path);
    if (entry->begin > 0)
        without.erase(entry->begin - 1, entry->end - entry->begin + 1);
    else
        without.erase(0, std::min(entry->end + 1, without.size()));
    return without;
}

} // namespace pttprog::system_path
