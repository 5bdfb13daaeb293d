// Any bytes at all, read as a list file: no crash, no undefined behaviour, and what comes back
// keeps the reader's promises.

#include "core/entry_encoding.h"
#include "core/list_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const ostrane::ListFileContents contents = ostrane::parseListFile(bytes);

    std::size_t previousLine = 0;
    for (const auto &unread : contents.unread) {
        if (unread.length <= ostrane::kMaxEntryLength || unread.lineNumber <= previousLine)
            std::abort();
        previousLine = unread.lineNumber;
    }
    // Every entry that was read can be stored again exactly: it came from a line without CR.
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const std::u16string_view entry = contents.entry(i);
        if (entry.size() > ostrane::kMaxEntryLength || ostrane::whyUnstorable(entry))
            std::abort();
    }
    // No more entries and unread lines than the file has lines.
    std::size_t lines = 1;
    for (const char c : bytes)
        lines += c == '\r';
    if (contents.entries.size() + contents.unread.size() > lines)
        std::abort();
    return 0;
}
