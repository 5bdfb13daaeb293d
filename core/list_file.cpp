#include "core/list_file.h"

#include "core/entry_encoding.h"

namespace ostrane {

ListFileContents parseListFile(std::string_view bytes)
{
    ListFileContents contents;
    contents.text.resize(bytes.size()); // never more characters than bytes
    std::size_t decoded = 0;
    forEachListFileLine(
        bytes,
        [&](std::string_view line) {
            decodeFileLineInto(line, contents.text.data() + decoded);
            contents.entries.push_back({std::uint32_t(decoded), std::uint32_t(line.size())});
            decoded += line.size();
        },
        [&](UnreadLine unread) { contents.unread.push_back(unread); });
    contents.text.resize(decoded);
    return contents;
}

std::optional<std::string> serialiseListFile(std::span<const std::u16string_view> entries)
{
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
