#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The single-byte code page of the list file: Windows-1252. Every byte value has a character, so
// any file decodes; the five bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same value, so they survive a round trip too.
namespace ostrane::codepage {

// The character of every byte, for reading long files byte by byte without a call per byte.
extern const std::array<char16_t, 256> kByteToCharacter;

inline char16_t toUnicode(std::uint8_t byte)
{
    return kByteToCharacter[byte];
}

// The byte for a character, or nothing when the code page has no byte for it.
std::optional<std::uint8_t> fromUnicode(char16_t character);

std::u16string decode(std::string_view bytes);

} // namespace ostrane::codepage
