#include "core/entry_encoding.h"

#include "core/code_page.h"
#include "core/entry_cipher.h"

namespace ostrane {

namespace {

constexpr unsigned char kLineEnd = 13;

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The whole character starting at index i: a surrogate pair counts as one character for the
// message, though it takes two positions like any other text of 16-bit units.
char32_t characterAt(std::u16string_view text, std::size_t i)
{
    const char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    return c;
}

// Writes the encoded line to `out`, when given, as far as it can; says why it cannot. One pass
// serves both questions so they can never disagree.
std::optional<Unstorable> encodeOrExplain(std::u16string_view entryLine, char *out)
{
    const std::size_t length = entryLine.size();
    if (length > kMaxEntryLength)
        return Unstorable{Unstorable::Kind::TooLong, length};
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t c = entryLine[i];
        // ASCII and the upper half of Latin-1 are their own bytes in the code page: no lookup.
        std::optional<std::uint8_t> code;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            code = static_cast<std::uint8_t>(c);
        else
            code = codepage::fromUnicode(c);
        if (!code)
            return Unstorable{Unstorable::Kind::OutsideCodePage, length, i + 1, characterAt(entryLine, i)};
        const unsigned char stored = cipheredCode(*code, i);
        if (stored == kLineEnd)
            return Unstorable{Unstorable::Kind::LineEnd, length, i + 1, entryLine[i]};
        if (out)
            out[i] = static_cast<char>(stored);
    }
    return std::nullopt;
}

} // namespace

std::optional<Unstorable> whyUnstorable(std::u16string_view entryLine)
{
    return encodeOrExplain(entryLine, nullptr);
}

std::optional<std::string> encodeEntryLine(std::u16string_view entryLine)
{
    std::string bytes;
    if (!appendEncodedEntryLine(entryLine, bytes))
        return std::nullopt;
    return bytes;
}

bool appendEncodedEntryLine(std::u16string_view entryLine, std::string &out)
{
    const std::size_t start = out.size();
    if (entryLine.size() > kMaxEntryLength)
        return false;
    out.resize(start + entryLine.size());
    if (!encodeEntryLineInto(entryLine, out.data() + start)) {
        out.resize(start);
        return false;
    }
    return true;
}

bool encodeEntryLineInto(std::u16string_view entryLine, char *out)
{
    return !encodeOrExplain(entryLine, out);
}

void decodeFileLineInto(std::string_view line, char16_t *out)
{
    for (std::size_t i = 0; i < line.size(); ++i)
        out[i] = codepage::toUnicode(cipheredCode(static_cast<unsigned char>(line[i]), i));
}

std::optional<std::u16string> decodeFileLine(std::string_view line)
{
    if (line.size() > kMaxEntryLength)
        return std::nullopt;
    std::u16string text(line.size(), u'\0');
    decodeFileLineInto(line, text.data());
    return text;
}

} // namespace ostrane
