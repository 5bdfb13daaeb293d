/*
 * Joins an entry line's three fields with kFieldSeparator, and splits a line at its last field
 * after swapping its separators.
 */
#include "core/entry_line.h"

namespace ostrane {

std::u16string composeEntryLine(std::u16string_view program, std::u16string_view user, std::u16string_view password)
{
    std::u16string line;
    line.reserve(program.size() + user.size() + password.size() + 2 * kFieldSeparator.size());
    line.append(program).append(kFieldSeparator).append(user).append(kFieldSeparator).append(password);
    return line;
}

LastField lastField(std::u16string_view text, std::u16string_view separator)
{
    std::u16string worked;
    worked.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(kFieldSeparator); at != std::u16string_view::npos;
         at = text.find(kFieldSeparator, from)) {
        worked.append(text.substr(from, at - from)).append(separator);
        from = at + kFieldSeparator.size();
    }
    worked.append(text.substr(from));

    // With text a<sep>b<sep>c, where <sep> is kFieldSeparator, and separator "/", worked is
    // "a/b/c", and the result is "c" with "a/b/". An empty separator, or one not found, gives all
    // of worked and an empty rest.
    const std::size_t cut = separator.empty() ? std::u16string::npos : worked.rfind(separator);
    if (cut == std::u16string::npos)
        return {worked, {}};
    const std::size_t lastStart = cut + separator.size();
    return {worked.substr(lastStart), worked.substr(0, lastStart)};
}

} // namespace ostrane
