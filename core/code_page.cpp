/*
 * Maps between Windows-1252 bytes and UTF-16 characters. The byte table is built at compile time:
 * bytes 0x80 to 0x9F take their character from a 32-entry range, and every other byte takes the
 * character of its own value.
 */
#include "core/code_page.h"

#include <array>

namespace ostrane::codepage {

namespace {

// Characters of the bytes 0x80 to 0x9F; every other byte stands for the character of its value.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

constexpr std::array<char16_t, 256> makeToUnicode()
{
    std::array<char16_t, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = (byte >= 0x80 && byte <= 0x9F) ? kHighControlRange[byte - 0x80] : char16_t(byte);
    return table;
}

} // namespace

constinit const std::array<char16_t, 256> kByteToCharacter = makeToUnicode();

std::optional<std::uint8_t> fromUnicode(char16_t character)
{
    // Below 0x80 and from 0xA0 to 0xFF, a character is its own byte. Any other character is
    // searched for among the 32 entries, so 0x20AC gives 0x80 and 0x0081 gives 0x81, while 0x0080,
    // which is not in the range, gives nothing.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<std::uint8_t>(character);
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == character)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

std::u16string decode(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = toUnicode(static_cast<std::uint8_t>(bytes[i]));
    return text;
}

} // namespace ostrane::codepage
