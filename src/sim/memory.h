#pragma once
// The radio's parameter memory: 512 bytes, erased to 0xFF, with the dealer password that every
// login is checked against. Optionally mirrored in an image file. Not thread-safe by itself.

#include "sim/options.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pttprog::sim {

constexpr uint16_t kMemorySize = 0x0200;
constexpr uint16_t kDealerPasswordAddress = 0x0048;
constexpr uint16_t kDealerPasswordWidth = 8; // length byte and up to 7 bytes

class Memory {
public:
    // Erased memory holding the dealer password; with a file, the file's image instead when
    // it exists (throws std::runtime_error when it cannot be read or has the wrong size).
    Memory(const std::string& password, std::string file);

    // Bytes outside the memory read as 0xFF and are not written.
    std::vector<uint8_t> read(uint32_t address, uint32_t count) const;
    void write(uint32_t address, std::span<const uint8_t> bytes,
               const std::optional<AddressRange>& unstored = std::nullopt);

    // The counted text at the dealer password field; nullopt when its length byte is not 0 to 7,
    // and then no login is accepted.
    std::optional<std::vector<uint8_t>> dealerPassword() const;

    // A new radio from the box: erased, holding the dealer password; saved to the file if any.
    void erase(const std::string& password);

private:
    void save() const;

    std::array<uint8_t, kMemorySize> bytes_{};
    std::string file_;
};

} // namespace pttprog::sim
