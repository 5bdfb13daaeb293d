/*
 * Builds list file bytes by encoding each entry line and ending it with CR LF, then adding one
 * empty line; one unencodable entry yields no file.
 */
#include "core/list_file.h"

#include "core/entry_encoding.h"

namespace ostrane {

std::optional<std::string> serialiseListFile(std::span<const std::u16string_view> entries)
{
    // Only a capacity hint: each entry's unencoded length plus its CR LF, and the closing CR LF.
    std::size_t size = 2;
    for (const auto entry : entries)
        size += entry.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto entry : entries) {
        if (!appendEncodedEntryLine(entry, bytes))
            return std::nullopt;
        bytes += "\r\n";
    }
    bytes += "\r\n";
    return bytes;
}

} // namespace ostrane
