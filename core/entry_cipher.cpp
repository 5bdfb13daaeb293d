/*
 * Ciphers a whole line of code-page codes, refusing any line over kMaxEntryLength so that each
 * position's XOR stays within a byte.
 */
#include "core/entry_cipher.h"

namespace ostrane {

std::optional<std::string> cipheredCodes(std::string_view codes)
{
    if (codes.size() > kMaxEntryLength)
        return std::nullopt;
    std::string result(codes);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>(cipheredCode(static_cast<unsigned char>(result[i]), i));
    return result;
}

} // namespace ostrane
