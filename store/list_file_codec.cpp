#include "store/list_file_codec.h"

#include "core/code_page.h"
#include "core/entry_cipher.h"
#include "core/entry_encoding.h"
#include "store/text_view.h"

#include <algorithm>

namespace ostrane {

qsizetype listFileLineCount(QByteArrayView bytes)
{
    const qsizetype ends = std::count(bytes.begin(), bytes.end(), '\r');
    return ends + (bytes.isEmpty() || bytes.endsWith('\r') || bytes.endsWith("\r\n") ? 0 : 1);
}

DecodedList decodeListFile(QByteArrayView bytes)
{
    DecodedList decoded;
    forEachListFileLine(
        std::string_view(bytes.data(), std::size_t(bytes.size())),
        [&](std::string_view line) {
            QString entry(qsizetype(line.size()), Qt::Uninitialized);
            decodeFileLineInto(line, reinterpret_cast<char16_t *>(entry.data()));
            decoded.entries.append(std::move(entry));
        },
        [&](UnreadLine line) { decoded.unread.push_back(line); });
    return decoded;
}

std::optional<QByteArray> encodeListFile(const QStringList &entries)
{
    std::vector<std::u16string_view> lines;
    lines.reserve(std::size_t(entries.size()));
    for (const QString &entry : entries)
        lines.push_back(viewOf(entry));
    auto bytes = serialiseListFile(lines);
    if (!bytes)
        return std::nullopt;
    return QByteArray(bytes->data(), qsizetype(bytes->size()));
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
