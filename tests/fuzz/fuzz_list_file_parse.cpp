// Any bytes at all, read as a list file by the reader the program runs: no crash, no undefined
// behaviour, and what comes back keeps the reader's promises.

#include "core/entry_encoding.h"
#include "store/list_file_codec.h"
#include "store/text_view.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ostrane::DecodedList contents = ostrane::decodeListFile(bytes);

    std::size_t previousLine = 0;
    for (const auto &unread : contents.unread) {
        if (unread.length <= ostrane::kMaxEntryLength || unread.lineNumber <= previousLine)
            std::abort();
        previousLine = unread.lineNumber;
    }
    // Every entry that was read can be stored again exactly: it came from a line without CR.
    for (const QString &entry : contents.entries.texts()) {
        if (std::size_t(entry.size()) > ostrane::kMaxEntryLength || ostrane::whyUnstorable(ostrane::viewOf(entry)))
            std::abort();
    }
    // No more entries and unread lines than the file has lines, and none from a file of too many.
    const qsizetype lines =
        bytes.count('\r') + (bytes.isEmpty() || bytes.endsWith('\r') || bytes.endsWith("\r\n") ? 0 : 1);
    if (qsizetype(contents.entries.size()) + qsizetype(contents.unread.size()) > lines)
        std::abort();
    if (contents.tooManyLines != (lines > ostrane::kMaxListFileLines) ||
        (contents.tooManyLines && (!contents.entries.isEmpty() || !contents.unread.empty())))
        std::abort();
    return 0;
}
