#include "store/list_file_codec.h"

#include "core/code_page.h"
#include "core/entry_cipher.h"
#include "store/text_view.h"

#include <cstring>

namespace ostrane {

qsizetype listFileLineCount(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    // memchr runs through the bytes many at a time, where a count compares them one by one.
    qsizetype ends = 0;
    const char *end = bytes.data() + bytes.size();
    for (const char *at = bytes.data(); at != end; ++at) {
        at = static_cast<const char *>(std::memchr(at, '\r', std::size_t(end - at)));
        if (!at)
            break;
        ++ends;
    }
    return ends + (bytes.endsWith('\r') || bytes.endsWith("\r\n") ? 0 : 1);
}

DecodedList decodeListFile(const QByteArray &bytes)
{
    return decodeListFile(bytes, listFileLineCount(bytes));
}

DecodedList decodeListFile(const QByteArray &bytes, qsizetype lineCount)
{
    DecodedList decoded;
    ListFileLines lines(bytes, lineCount);
    forEachListFileLine(
        viewOf(bytes), [&](std::string_view line) { lines.add(line); },
        [&](UnreadLine line) { decoded.unread.push_back(line); });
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
