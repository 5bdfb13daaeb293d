/*
 * Turns a list file's bytes into entry lines and back. In decodeListFile the walk of
 * forEachListFileLine hands each line's place to ListFileLines and each unread line to the result,
 * and take() is called only once the walk is done. Encoding appends each text to an EntryLines and
 * returns its listFileBytes. cipheredText maps each character through the code page before the
 * cipher and decodes its result back.
 */
#include "store/list_file_codec.h"

#include "core/code_page.h"
#include "core/entry_cipher.h"
#include "store/text_view.h"

namespace ostrane {

DecodedList decodeListFile(const QByteArray &bytes)
{
    DecodedList decoded;
    ListFileLines lines(bytes, kMaxListFileLines);
    // The walk is given kMaxListFileLines as its limit, and a count above that limit marks a file
    // of too many lines.
    const std::size_t lineCount = forEachListFileLine(
        viewOf(bytes), [&](std::string_view line) { lines.add(line); },
        [&](UnreadLine line) { decoded.unread.push_back(line); }, std::size_t(kMaxListFileLines));
    if (lineCount > std::size_t(kMaxListFileLines)) {
        // Nothing of a refused file is kept, so the unread lines gathered so far are dropped too.
        decoded.unread.clear();
        decoded.tooManyLines = true;
        return decoded;
    }
    decoded.entries = lines.take();
    return decoded;
}

std::optional<QByteArray> encodeListFile(const QStringList &entries)
{
    EntryLines lines;
    for (const QString &entry : entries)
        lines.append(entry);
    return lines.listFileBytes();
}

QString cipheredText(const QString &text)
{
    std::string codes;
    codes.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const auto code = codepage::fromUnicode(c.unicode());
        // One character outside the code page gives a null text for the whole input.
        if (!code)
            return QString();
        codes.push_back(char(*code));
    }
    const auto ciphered = cipheredCodes(codes);
    if (!ciphered)
        return QString();
    return qStringOf(codepage::decode(*ciphered));
}

} // namespace ostrane
