#pragma once

#include "core/list_file.h"
#include "store/entry_lines.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <optional>
#include <vector>

// The list file's bytes to the entry lines the list keeps, and back. This is the one reader and writer
// the program runs; the fuzzers and the benchmarks exercise these same functions.
namespace ostrane {

// The biggest list file Ostrane reads: about twice the largest it writes (32,766 entries of 255
// characters, 8,420,864 bytes). Anything bigger is no list Ostrane could hold, and is refused
// before it is read into memory.
inline constexpr qsizetype kMaxListFileBytes = 16 * 1024 * 1024;

// The most lines a list file may have: eight times the entries a list holds. A file of more lines
// (a file of line ends, say) would cost far more memory than its size suggests, and is refused.
inline constexpr qsizetype kMaxListFileLines = 8 * 32768;

struct DecodedList {
    EntryLines entries;             // in file order, sharing the file's bytes
    std::vector<UnreadLine> unread; // lines too long to decode, in file order
    // The file has more than kMaxListFileLines lines: reading stopped there, and nothing is kept.
    bool tooManyLines = false;
};

// Every entry of a list file, kept where it stands in the file's bytes until its text is asked for.
DecodedList decodeListFile(const QByteArray &bytes);

// The list file holding these entry lines, or nothing when one of them cannot be stored
// (whyUnstorable says why). The same as EntryLines::listFileBytes of a list of these lines.
std::optional<QByteArray> encodeListFile(const QStringList &entries);

// The entry cipher over a text of the list file's code page: the text as the list file holds it,
// and, since the cipher undoes itself, an entry line from what the file holds. A null text when the
// text has no cipher (a character outside the code page, or more than 255 characters).
QString cipheredText(const QString &text);

} // namespace ostrane
