#include "store/entry_lines.h"

#include "core/code_page.h"
#include "core/entry_cipher.h"
#include "core/entry_encoding.h"
#include "store/text_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace ostrane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

char16_t storedCharacter(std::string_view line, std::size_t i)
{
    return codepage::toUnicode(cipheredCode(static_cast<unsigned char>(line[i]), i));
}

// entryLineSortsBefore on two stored lines from position `from` on, where a character beyond ASCII
// is: both lines decoded whole and handed to the Unicode order. Kept apart so that the ASCII walk
// below stays small enough to be inlined where lines are compared.
[[gnu::noinline]] bool storedSortsBeforeFrom(std::string_view a, std::string_view b, std::size_t from)
{
    std::array<char16_t, kMaxEntryLength> left;
    std::array<char16_t, kMaxEntryLength> right;
    decodeFileLineInto(a, left.data());
    decodeFileLineInto(b, right.data());
    return entryLineSortsBefore(QStringView(left.data() + from, qsizetype(a.size() - from)),
                                QStringView(right.data() + from, qsizetype(b.size() - from)));
}

// entryLineSortsBefore on two stored lines, decoding only what the order needs. The same byte at
// the same place is the same character, so a common prefix of bytes is passed over undecoded; the
// case-insensitive order compares character by character, so that prefix cannot change it.
inline bool storedSortsBefore(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = 0;
    // Neighbouring lines of a list share long prefixes: passed over eight bytes at a time.
    for (std::uint64_t left = 0, right = 0; i + 8 <= common; i += 8) {
        std::memcpy(&left, a.data() + i, 8);
        std::memcpy(&right, b.data() + i, 8);
        if (left != right) {
            if constexpr (std::endian::native == std::endian::little)
                i += std::size_t(std::countr_zero(left ^ right) / 8);
            break;
        }
    }
    for (; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const char16_t l = storedCharacter(a, i);
        const char16_t r = storedCharacter(b, i);
        if (l >= 0x80 || r >= 0x80)
            return storedSortsBeforeFrom(a, b, i);
        if (asciiLower(l) != asciiLower(r))
            return asciiLower(l) < asciiLower(r);
    }
    return a.size() < b.size();
}

} // namespace

// Qt's case-insensitive comparison folds every character through the Unicode tables. Entry lines
// are mostly ASCII, where folding is plain lower-casing, so the common prefix is walked here and
// only the rest from the first other character is handed to Qt: the same order, several times
// faster on a long list.
bool entryLineSortsBefore(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = a[i].unicode();
        const char16_t r = b[i].unicode();
        if (l >= 0x80 || r >= 0x80)
            return a.sliced(i).compare(b.sliced(i), Qt::CaseInsensitive) < 0;
        if (asciiLower(l) != asciiLower(r))
            return asciiLower(l) < asciiLower(r);
    }
    return a.size() < b.size();
}

inline std::string_view EntryLines::bytesOf(Line line) const
{
    return {storage_.constData() + line.offset, line.length};
}

QString EntryLines::textOf(Line line) const
{
    if (!line.stored)
        return unstorable_.at(line.offset);
    QString text(line.length, Qt::Uninitialized);
    decodeFileLineInto(bytesOf(line), reinterpret_cast<char16_t *>(text.data()));
    return text;
}

QByteArrayView EntryLines::storedBytesAt(qsizetype row) const
{
    const Line line = lines_.at(row);
    return line.stored ? QByteArrayView(bytesOf(line)) : QByteArrayView();
}

QString EntryLines::at(qsizetype row) const
{
    return textOf(lines_.at(row));
}

QStringList EntryLines::texts() const
{
    QStringList all;
    all.reserve(lines_.size());
    for (const Line line : lines_)
        all.append(textOf(line));
    return all;
}

bool EntryLines::sortsBefore(Line a, Line b) const
{
    if (a.stored && b.stored)
        return storedSortsBefore(bytesOf(a), bytesOf(b));
    return entryLineSortsBefore(textOf(a), textOf(b));
}

EntryLines::Line EntryLines::lineFor(const QString &entryLine)
{
    const qsizetype end = storage_.size();
    if (std::size_t(entryLine.size()) <= kMaxEntryLength) {
        storage_.resize(end + entryLine.size());
        if (encodeEntryLineInto(viewOf(entryLine), storage_.data() + end))
            return {std::uint32_t(end), std::uint16_t(entryLine.size()), true};
        storage_.truncate(end);
    }
    unstorable_.append(entryLine);
    return {std::uint32_t(unstorable_.size() - 1), 0, false};
}

void EntryLines::append(const QString &entryLine)
{
    lines_.append(lineFor(entryLine));
}

qsizetype EntryLines::sortedRowOf(const QString &entryLine) const
{
    // Only the lines the search visits are decoded: about 15 in a list of 32,766.
    qsizetype first = 0;
    qsizetype count = lines_.size();
    while (count > 0) {
        const qsizetype half = count / 2;
        if (!entryLineSortsBefore(entryLine, at(first + half))) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

void EntryLines::insert(qsizetype row, const QString &entryLine)
{
    lines_.insert(row, lineFor(entryLine));
}

// Lines read from a file are all stored: they are compared as bytes straight from the buffer,
// without asking each time where a line's text is kept.
bool EntryLines::isSorted() const
{
    if (!unstorable_.isEmpty()) {
        return std::is_sorted(lines_.cbegin(), lines_.cend(), [this](Line a, Line b) { return sortsBefore(a, b); });
    }
    return std::is_sorted(lines_.cbegin(), lines_.cend(),
                          [this](Line a, Line b) { return storedSortsBefore(bytesOf(a), bytesOf(b)); });
}

// std::stable_sort keeps equal lines in the order given, and std::merge takes equal lines from the
// first range first, so existing lines stay before equal new ones: the same order as inserting one
// at a time after every equal line. A list file Ostrane wrote is already sorted, so the common case
// is one pass to check that.
void EntryLines::mergeSorted(EntryLines added)
{
    if (!added.isSorted()) {
        std::stable_sort(added.lines_.begin(), added.lines_.end(),
                         [&added](Line a, Line b) { return added.sortsBefore(a, b); });
    }
    if (lines_.isEmpty()) {
        *this = std::move(added);
        return;
    }
    // One buffer for both: the added lines' places move past this list's bytes and texts.
    const auto storageShift = std::uint32_t(storage_.size());
    const auto unstorableShift = std::uint32_t(unstorable_.size());
    storage_.append(added.storage_);
    unstorable_.append(added.unstorable_);
    for (Line &line : added.lines_)
        line.offset += line.stored ? storageShift : unstorableShift;
    QList<Line> merged;
    merged.reserve(lines_.size() + added.lines_.size());
    std::merge(lines_.cbegin(), lines_.cend(), added.lines_.cbegin(), added.lines_.cend(), std::back_inserter(merged),
               [this](Line a, Line b) { return sortsBefore(a, b); });
    lines_ = std::move(merged);
}

void EntryLines::removeAt(qsizetype row)
{
    // The line's bytes stay in the buffer unused: a list file is at most a few megabytes, and a
    // removed line costs at most 255 of them.
    lines_.removeAt(row);
}

void EntryLines::clear()
{
    *this = EntryLines();
}

std::optional<QByteArray> EntryLines::listFileBytes() const
{
    qsizetype size = kLineEnd.size();
    bool laidOutAsFile = true; // the buffer holds exactly the list file, lines in list order
    qsizetype expected = 0;
    for (const Line line : lines_) {
        if (!line.stored)
            return std::nullopt;
        const qsizetype end = qsizetype(line.offset) + line.length;
        laidOutAsFile = laidOutAsFile && line.offset == expected && end + 2 <= storage_.size() &&
                        storage_.at(end) == '\r' && storage_.at(end + 1) == '\n';
        expected = end + 2;
        size += line.length + 2;
    }
    if (laidOutAsFile && storage_.size() == size && storage_.endsWith(kLineEnd.data()))
        return storage_;
    QByteArray bytes;
    bytes.reserve(size);
    for (const Line line : lines_) {
        bytes.append(storage_.constData() + line.offset, line.length);
        bytes.append(kLineEnd.data(), qsizetype(kLineEnd.size()));
    }
    bytes.append(kLineEnd.data(), qsizetype(kLineEnd.size()));
    return bytes;
}

bool EntryLines::sharesEverythingWith(const EntryLines &other) const
{
    return lines_.size() == other.lines_.size() && lines_.constData() == other.lines_.constData() &&
           storage_.constData() == other.storage_.constData() &&
           unstorable_.constData() == other.unstorable_.constData();
}

bool EntryLines::sameLine(Line a, const EntryLines &other, Line b) const
{
    if (a.stored && b.stored)
        return bytesOf(a) == other.bytesOf(b);
    return a.stored == b.stored && textOf(a) == other.textOf(b);
}

bool operator==(const EntryLines &a, const EntryLines &b)
{
    if (a.sharesEverythingWith(b))
        return true;
    if (a.lines_.size() != b.lines_.size())
        return false;
    for (qsizetype i = 0; i < a.lines_.size(); ++i) {
        if (!a.sameLine(a.lines_.at(i), b, b.lines_.at(i)))
            return false;
    }
    return true;
}

ListFileLines::ListFileLines(const QByteArray &file, qsizetype maxLines)
{
    lines_.storage_ = file;
    lines_.lines_.reserve(std::min(file.size(), maxLines));
    next_ = end_ = lines_.lines_.data();
}

// The places are filled in a few thousand at a time: within the room set aside, so none is moved,
// and with few more than the file's lines ever written to.
void ListFileLines::makeRoom()
{
    constexpr qsizetype kPlacesAtATime = 4096;
    const qsizetype filled = next_ - lines_.lines_.data();
    const qsizetype room = lines_.lines_.capacity();
    lines_.lines_.resize(filled < room ? std::min(room, filled + kPlacesAtATime) : 2 * filled + kPlacesAtATime);
    next_ = lines_.lines_.data() + filled;
    end_ = lines_.lines_.data() + lines_.lines_.size();
}

EntryLines ListFileLines::take()
{
    lines_.lines_.resize(next_ - lines_.lines_.data());
    return std::move(lines_);
}

} // namespace ostrane
