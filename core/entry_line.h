#pragma once

#include <string>
#include <string_view>

// An entry line: program name, user name and password joined by " : ", the one text in which an
// entry exists. Only its last field is ever taken out again, as the entry's password.
namespace ostrane {

inline constexpr std::u16string_view kFieldSeparator = u" : ";

std::u16string composeEntryLine(std::u16string_view program, std::u16string_view user, std::u16string_view password);

struct LastField {
    std::u16string last; // the final piece
    std::u16string rest; // the worked text without its final piece; ends with the separator if any
};

// Turns every " : " of the text into `separator`, cuts the result at every separator and returns
// its last piece. With a one-space separator that is the text after the line's last space: the
// whole password of a composed line whose password has no space. An empty text gives an empty
// last field and an empty rest.
LastField lastField(std::u16string_view text, std::u16string_view separator);

} // namespace ostrane
