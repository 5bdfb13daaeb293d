#include "core/list_file.h"

#include "core/entry_encoding.h"

namespace ostrane {

namespace {

std::vector<std::string_view> splitLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find('\r', pos);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace

ListFileContents parseListFile(std::string_view bytes)
{
    ListFileContents contents;
    const auto lines = splitLines(bytes);
    contents.entries.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto entry = decodeFileLine(lines[i]))
            contents.entries.push_back(std::move(*entry));
        else
            contents.unread.push_back({i + 1, lines[i].size()});
    }
    return contents;
}

std::optional<std::string> serialiseListFile(std::span<const std::u16string_view> entries)
{
    std::string bytes;
    for (const auto entry : entries) {
        const auto line = encodeEntryLine(entry);
        if (!line)
            return std::nullopt;
        bytes += *line;
        bytes += "\r\n";
    }
    bytes += "\r\n";
    return bytes;
}

} // namespace ostrane
