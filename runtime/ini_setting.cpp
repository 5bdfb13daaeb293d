#include "runtime/ini_setting.h"

#include <QList>

namespace ostrane {

namespace {

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

struct Line {
    QByteArrayView text;  // without its line end
    QByteArrayView whole; // with it
};

// The file's lines as QSettings reads them: a line ends at LF, CR or CR LF, and a backslash
// escapes the character after it, a line end included, which continues the line.
QList<Line> linesOf(QByteArrayView ini)
{
    QList<Line> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < ini.size()) {
        const char c = ini[i];
        if (c == '\\') {
            i += (i + 2 < ini.size() && ini[i + 1] == '\r' && ini[i + 2] == '\n') ? 3 : 2;
            continue;
        }
        if (c == '\n' || c == '\r') {
            qsizetype next = i + 1;
            if (c == '\r' && next < ini.size() && ini[next] == '\n')
                ++next;
            lines.append({ini.sliced(start, i - start), ini.sliced(start, next - start)});
            start = i = next;
            continue;
        }
        ++i;
    }
    if (start < ini.size())
        lines.append({ini.sliced(start), ini.sliced(start)});
    return lines;
}

// The section a header line opens, or a null array when the line is no header.
QByteArray sectionOf(QByteArrayView line)
{
    const QByteArrayView trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return {};
    const qsizetype close = trimmed.indexOf(']');
    return close < 0 ? trimmed.sliced(1).toByteArray() : trimmed.sliced(1, close - 1).toByteArray();
}

bool isKeyLine(QByteArrayView line, QByteArrayView key)
{
    const qsizetype equals = line.indexOf('=');
    return equals >= 0 && line.first(equals).trimmed() == key;
}

} // namespace

// Whether QSettings reads the value back unchanged without quotes or escapes, as it writes
// such values itself.
bool isPlain(QStringView value)
{
    if (value.startsWith(u'@') || value.startsWith(u' ') || value.endsWith(u' '))
        return false;
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.isSurrogate() || QStringView(u"\\\";,=#").contains(c))
            return false;
    }
    return true;
}

QByteArray iniQuotedValue(QStringView value)
{
    if (isPlain(value))
        return value.toUtf8();
    QByteArray out = "\"";
    // A leading '@' marks a typed value; QSettings doubles it in a plain string.
    if (value.startsWith(u'@'))
        out += '@';
    bool escapeNextHexDigit = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < value.size() && value[i + 1].isLowSurrogate();
        const bool loneSurrogate = QChar::isSurrogate(c) && !pair;
        if (c == u'\\') {
            out += "\\\\";
        } else if (c == u'"') {
            out += "\\\"";
        } else if (c < 0x20 || loneSurrogate || (escapeNextHexDigit && isHexDigit(c))) {
            // "\x" takes every hex digit that follows, so a hex digit right after one is escaped too.
            out += "\\x" + QByteArray::number(c, 16);
            escapeNextHexDigit = true;
            continue;
        } else if (pair) {
            out += value.sliced(i, 2).toUtf8();
            ++i;
        } else {
            out += value.sliced(i, 1).toUtf8();
        }
        escapeNextHexDigit = false;
    }
    return out + '"';
}

QByteArray iniWithValue(QByteArrayView file, QStringView section, QStringView key, QStringView value)
{
    // A UTF-8 byte order mark, which QSettings skips, stays where it is; the lines come after it.
    constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";
    const bool marked = file.startsWith(kByteOrderMark);
    const QByteArrayView ini = marked ? file.sliced(kByteOrderMark.size()) : file;

    const QByteArray sectionName = section.toUtf8();
    const QByteArray keyName = key.toUtf8();
    const QList<Line> lines = linesOf(ini);
    // New lines end as the file's lines do: CR LF in a file whose first line ends so.
    const QByteArray lineEnd = !lines.isEmpty() && lines.first().whole.endsWith("\r\n") ? "\r\n" : "\n";
    const QByteArray setting = keyName + '=' + iniQuotedValue(value);
    const QByteArray newLine = setting + lineEnd;

    QByteArray out;
    out.reserve(file.size() + newLine.size() + sectionName.size() + 6);
    if (marked)
        out += kByteOrderMark;
    bool inSection = false;
    bool written = false;
    qsizetype sectionEnd = -1; // where in `out` the last line of the last matching section ends
    for (const Line &line : lines) {
        if (const QByteArray opened = sectionOf(line.text); !opened.isNull())
            inSection = opened == sectionName;
        else if (inSection && isKeyLine(line.text, keyName)) {
            if (!written) {
                // The line keeps its own line end.
                const QByteArrayView ending = line.whole.sliced(line.text.size());
                out += setting + (ending.isEmpty() ? lineEnd : ending.toByteArray());
                written = true;
                sectionEnd = out.size();
            }
            continue;
        }
        out += line.whole;
        if (!line.whole.endsWith('\n') && !line.whole.endsWith('\r'))
            out += lineEnd;
        if (inSection && !line.text.trimmed().isEmpty())
            sectionEnd = out.size();
    }
    if (written)
        return out;
    if (sectionEnd >= 0) {
        out.insert(sectionEnd, newLine);
        return out;
    }
    if (out.size() > (marked ? kByteOrderMark.size() : 0))
        out += lineEnd;
    return out + '[' + sectionName + ']' + lineEnd + newLine;
}

} // namespace ostrane
