#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrane {

// The longest entry line the cipher, and so the list file, can hold.
inline constexpr std::size_t kMaxEntryLength = 255;

// The entry cipher's rule for one code-page code: the code at the 0-based index i of its line is
// XORed with its position i + 1. The rule is its own inverse, so it both encodes and decodes.
constexpr unsigned char cipheredCode(unsigned char code, std::size_t index)
{
    return static_cast<unsigned char>(code ^ (index + 1));
}

// The entry cipher over a line of code-page codes, by cipheredCode. From position 256 on the XOR
// leaves the byte range, so a text longer than kMaxEntryLength has no cipher and gives nothing.
std::optional<std::string> cipheredCodes(std::string_view codes);

} // namespace ostrane
