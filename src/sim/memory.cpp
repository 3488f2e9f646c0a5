/*
 * Keeps the 512-byte parameter memory in an array. At start it is loaded from the image file when
 * that file exists. Otherwise it is erased to 0xFF with the dealer password written as a counted
 * field. Each write and erase ends in save, which mirrors the whole array to the file, if any,
 * through a temporary file and a rename. Reads and writes are clipped at the end of memory.
 */
#include "sim/memory.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace pttprog::sim {

namespace {
// A length byte followed by the text; "470258" becomes 7 bytes: 6, then the six characters.
std::vector<uint8_t> counted(const std::string& text) {
    std::vector<uint8_t> field(text.size() + 1);
    field[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), field.begin() + 1);
    return field;
}
} // namespace

Memory::Memory(const std::string& password, std::string file)
    : file_(std::move(file)) {
    bytes_.fill(0xFF);
    if (!file_.empty() && std::filesystem::exists(file_)) {
        std::ifstream in(file_, std::ios::binary);
        const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Reading to the end sets eofbit, so a stream that is not good only counts as failed when
        // it also did not reach the end.
        if (!in.good() && !in.eof())
            throw std::runtime_error("cannot read " + file_);
        if (image.size() != kMemorySize)
            throw std::runtime_error(file_ + ": a memory image is 512 bytes, not " +
                                     std::to_string(image.size()));
        std::copy(image.begin(), image.end(), bytes_.begin());
        // An existing image wins, and the password argument is not used.
        return;
    }
    // Goes through write, so a named file that did not exist is created here.
    write(kDealerPasswordAddress, counted(password));
}

std::vector<uint8_t> Memory::read(uint32_t address, uint32_t count) const {
    // Pre-filled with 0xFF for the part past the end; read(0x1FE, 4) gives two stored bytes and
    // two 0xFF.
    std::vector<uint8_t> out(count, 0xFF);
    for (uint32_t i = 0; i < count && address + i < kMemorySize; ++i)
        out[i] = bytes_[address + i];
    return out;
}

void Memory::write(uint32_t address, std::span<const uint8_t> bytes,
                   const std::optional<AddressRange>& unstored) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto at = address + static_cast<uint32_t>(i);
        // Bytes inside the unstored range keep their old value.
        if (at < kMemorySize && !(unstored && unstored->contains(at)))
            bytes_[at] = bytes[i];
    }
    // Saves even when no byte was stored.
    save();
}

void Memory::erase(const std::string& password) {
    bytes_.fill(0xFF);
    write(kDealerPasswordAddress, counted(password));
}

std::optional<std::vector<uint8_t>> Memory::dealerPassword() const {
    const uint8_t length = bytes_[kDealerPasswordAddress];
    // An erased field (0xFF) or any length of 8 or more gives nullopt.
    if (length >= kDealerPasswordWidth)
        return std::nullopt;
    return read(kDealerPasswordAddress + 1, length);
}

void Memory::save() const {
    if (file_.empty())
        return;
    // Written aside and renamed, so a reader never sees half an image.
    const std::string temporary = file_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
        if (!out)
            throw std::runtime_error("cannot write " + temporary);
    }
    std::error_code error;
    // rename replaces an existing file_.
    std::filesystem::rename(temporary, file_, error);
    if (error)
        throw std::runtime_error("cannot replace " + file_ + ": " + error.message());
}

} // namespace pttprog::sim
