#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrane {

// The longest entry line the cipher, and so the list file, can hold.
inline constexpr std::size_t kMaxEntryLength = 255;

// The entry cipher over code-page codes: the code at position i, counted from 1, is XORed with i.
// It is its own inverse, so it both encodes and decodes. From position 256 on the XOR leaves the
// byte range, so a text longer than kMaxEntryLength has no cipher and gives nothing.
std::optional<std::string> cryptText(std::string_view codes);

} // namespace ostrane
