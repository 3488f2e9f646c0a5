#pragma once
// Command-line names of enumerated things, both ways, from one table per enumeration.

#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace pttprog::cli {

template <typename Enum, std::size_t N> using NameTable = std::array<std::pair<Enum, QString>, N>;

template <typename Enum, std::size_t N> QString NameOf(const NameTable<Enum, N>& table, Enum value) {
    for (const auto& [known, name] : table)
        if (known == value)
            return name;
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> Named(const NameTable<Enum, N>& table, const QString& name) {
    for (const auto& [value, known] : table)
        if (known == name)
            return value;
    return std::nullopt;
}

} // namespace pttprog::cli
