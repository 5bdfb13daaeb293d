#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrane {

// Whether entry line a sorts before b: ascending order of the texts with letter case ignored
// (Unicode case folding, the same on every machine).
bool entryLineSortsBefore(QStringView a, QStringView b);

// The entry lines of a list, kept as the list file stores them: each line's bytes in one buffer
// (the list file itself, as read), and the lines' places in that buffer in list order. A line is
// decoded only when its text is asked for. Copies share the buffer and the places until one of
// them changes, so a copy taken when the list was last read or written tells, by sharing still,
// that nothing has changed since.
class EntryLines {
public:
    EntryLines() = default;

    qsizetype size() const { return lines_.size(); }
    bool isEmpty() const { return lines_.isEmpty(); }

    // The entry line at `row`, which must be a valid row.
    QString at(qsizetype row) const;
    // The bytes the list file stores the entry line at `row` in, or an empty view for a line the
    // list file cannot hold (it is kept as text).
    QByteArrayView storedBytesAt(qsizetype row) const;
    // Every entry line, in list order.
    QStringList texts() const;

    // Adds an entry line after the last.
    void append(const QString &entryLine);
    // The row an entry line takes in a sorted list: after every line that does not sort after it.
    qsizetype sortedRowOf(const QString &entryLine) const;
    // Adds an entry line at `row`, which may be size().
    void insert(qsizetype row, const QString &entryLine);
    // Adds all of `added` to a sorted list, with the same result as inserting them one by one at
    // their sortedRowOf in their order.
    void mergeSorted(EntryLines added);
    void removeAt(qsizetype row);
    void clear();

    // The list file holding these entry lines in this order and the closing empty line, or nothing
    // when one of them cannot be stored (whyUnstorable says why). A list read from a file that
    // holds exactly that gives back the file's own bytes, without a copy.
    std::optional<QByteArray> listFileBytes() const;

    // The same entry lines in the same order.
    friend bool operator==(const EntryLines &a, const EntryLines &b);
    friend bool operator!=(const EntryLines &a, const EntryLines &b) { return !(a == b); }

private:
    friend class ListFileLines;

    // Where a line is: its bytes in storage_ when it is stored, or its text in unstorable_ when an
    // entry line the list file cannot hold was added anyway.
    struct Line {
        std::uint32_t offset = 0; // into storage_, or the index into unstorable_
        std::uint16_t length = 0; // in bytes, when stored
        bool stored = true;
    };

    std::string_view bytesOf(Line line) const;
    QString textOf(Line line) const;
    bool sortsBefore(Line a, Line b) const;
    // Whether no line sorts before the one ahead of it.
    bool isSorted() const;
    bool sameLine(Line a, const EntryLines &other, Line b) const;
    bool sharesEverythingWith(const EntryLines &other) const;
    Line lineFor(const QString &entryLine);

    QByteArray storage_;
    QList<Line> lines_;
    QStringList unstorable_;
};

// Builds an EntryLines over the bytes of a list file as it walks them: each line stays where it is
// in the file, which the EntryLines then shares.
class ListFileLines {
public:
    // Room for as many lines as the file can hold, and at most `maxLines`, is set aside at once
    // (no line takes less than a byte), without a copy as it fills; memory is taken up only as
    // lines come.
    ListFileLines(const QByteArray &file, qsizetype maxLines);
    // A line of the file given, as forEachListFileLine hands it on.
    void add(std::string_view line);
    EntryLines take();

private:
    void makeRoom();

    EntryLines lines_;
    EntryLines::Line *next_ = nullptr; // the place the next line takes
    EntryLines::Line *end_ = nullptr;  // past the last place ready to be filled
};

// Filling a place set aside is a store; appending to the list would check its sharing and its room
// for every line. Defined here so that the walk over the file's lines takes it in.
inline void ListFileLines::add(std::string_view line)
{
    if (next_ == end_)
        makeRoom();
    const auto offset = std::uint32_t(line.data() - lines_.storage_.constData());
    *next_++ = {offset, std::uint16_t(line.size()), true};
}

} // namespace ostrane
