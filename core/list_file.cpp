#include "core/list_file.h"

#include "core/entry_cipher.h"
#include "core/entry_encoding.h"

namespace ostrane {

ListFileContents parseListFile(std::string_view bytes)
{
    ListFileContents contents;
    contents.text.resize(bytes.size()); // never more characters than bytes
    std::size_t decoded = 0;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\r', pos);
        std::size_t next = bytes.size();
        if (end == std::string_view::npos) {
            end = bytes.size();
        } else {
            next = end + 1;
            if (next < bytes.size() && bytes[next] == '\n')
                ++next;
        }
        const std::string_view line = bytes.substr(pos, end - pos);
        pos = next;
        ++lineNumber;
        if (line.empty() && pos == bytes.size())
            break; // the closing empty line
        if (line.size() > kMaxEntryLength) {
            contents.unread.push_back({lineNumber, line.size()});
            continue;
        }
        decodeFileLineInto(line, contents.text.data() + decoded);
        contents.entries.push_back({std::uint32_t(decoded), std::uint32_t(line.size())});
        decoded += line.size();
    }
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
