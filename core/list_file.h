#pragma once

#include "core/entry_cipher.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The list file as bytes: one encoded entry line per line, each ended by CR LF, then one empty
// line. Its name and place are the caller's business.
namespace ostrane {

// The most entries a list may hold: the line count of a list file, its closing empty line
// included, then still fits a 16-bit signed number, so readers that count lines that way can
// read every list file Ostrane writes.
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
// line too long to decode, which is not guessed at. Returns how many lines there are, the closing
// empty line counted; with more than `maxLines`, it stops before the line after them and returns
// maxLines + 1, so that a file of far too many lines costs no more than that many.
template <typename OnEntry, typename OnUnread>
std::size_t forEachListFileLine(std::string_view bytes, OnEntry &&entry, OnUnread &&unread, std::size_t maxLines)
{
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (lineNumber == maxLines)
            return maxLines + 1;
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
    return lineNumber;
}

} // namespace ostrane
