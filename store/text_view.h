#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

// QString and the core's UTF-16 texts hold the same 16-bit units, QByteArray and the core's byte
// strings the same bytes; these pass them across.
namespace ostrane {

inline std::u16string_view viewOf(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// A byte array's bytes, for the core's byte functions.
inline std::string_view viewOf(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

inline QString qStringOf(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

} // namespace ostrane
