#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How one entry line becomes one line of the list file and back: code page, then entry cipher.
namespace ostrane {

// Why an entry line cannot be kept in the list file.
struct Unstorable {
    enum class Kind {
        TooLong,         // more characters than the cipher can take
        OutsideCodePage, // a character the list file's code page has no byte for
        LineEnd,         // a character whose cipher is the line-ending byte 13
    };
    Kind kind;
    std::size_t length = 0;   // the entry line's length in characters
    std::size_t position = 0; // 1-based position of the offending character; 0 for TooLong
    char32_t character = 0;   // the offending character; 0 for TooLong
};

// Why an entry line cannot be kept in the list file, or nothing when it can.
std::optional<Unstorable> whyUnstorable(std::u16string_view entryLine);

// The bytes that stand for an entry line in the list file (without line end), or nothing when
// whyUnstorable has a reason.
std::optional<std::string> encodeEntryLine(std::u16string_view entryLine);

// Appends those bytes to `out` and returns true, or leaves `out` as it was and returns false.
bool appendEncodedEntryLine(std::u16string_view entryLine, std::string &out);

// Writes those bytes to `out`, which has room for one byte per character, and returns true; or
// returns false, with `out` partly written, when whyUnstorable has a reason.
bool encodeEntryLineInto(std::u16string_view entryLine, char *out);

// The entry line a list file line stands for, or nothing when the line is longer than the cipher
// can undo.
std::optional<std::u16string> decodeFileLine(std::string_view line);

// Decodes a list file line of at most kMaxEntryLength bytes into `out`, which has room for one
// character per byte.
void decodeFileLineInto(std::string_view line, char16_t *out);

} // namespace ostrane
