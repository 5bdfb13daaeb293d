#pragma once

#include "core/entry_cipher.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The list file as bytes: one encoded entry line per line, each ended by CR LF, then one empty
// line. Its name and place are the caller's business.
namespace ostrane {

// The most entries a list may hold: older versions count the lines of a list file in a 16-bit signed
// number, the closing empty line included, so a list file longer than this cannot be read back.
inline constexpr std::size_t kMaxEntries = 32766;

// A line of a list file that holds no entry line Ostrane can decode.
struct UnreadLine {
    std::size_t lineNumber = 0; // counted from 1
    std::size_t length = 0;     // in bytes, without the line end
};

// Walks a list file's bytes line by line. A line ends at CR, and a CR LF pair is taken whole; a
// lone LF is an ordinary character, and a last line without a line end runs to the end of the
// file. Only a final empty line is dropped (the one every saved list file ends with); every other
// line holds an entry. `entry` gets each such line as stored, at most kMaxEntryLength bytes, for
// the caller to decode with decodeFileLineInto wherever it keeps its texts; `unread` gets each
// line too long to decode, which is not guessed at.
template <typename OnEntry, typename OnUnread>
void forEachListFileLine(std::string_view bytes, OnEntry &&entry, OnUnread &&unread)
{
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
        if (line.size() > kMaxEntryLength)
            unread(UnreadLine{lineNumber, line.size()});
        else
            entry(line);
    }
}

// The entries of a list file, decoded back to back into one text so that reading a long list
// costs a handful of allocations rather than one per entry.
struct ListFileContents {
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    std::u16string text;            // every decoded entry, back to back
    std::vector<Span> entries;      // where each entry lies in `text`, in file order
    std::vector<UnreadLine> unread; // lines that could not be decoded, in file order

    std::u16string_view entry(std::size_t i) const
    {
        return std::u16string_view(text).substr(entries[i].offset, entries[i].length);
    }
};

// Reads and decodes a list file's bytes, line by line as forEachListFileLine walks them.
ListFileContents parseListFile(std::string_view bytes);

// The bytes of a list file holding these entry lines in this order, or nothing when one of them
// cannot be stored (whyUnstorable says why).
std::optional<std::string> serialiseListFile(std::span<const std::u16string_view> entries);

} // namespace ostrane
