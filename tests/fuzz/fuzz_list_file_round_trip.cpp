// Read, write, read with the program's own reader and writer: the second reading gives the same
// entries as the first, and a file Ostrane wrote comes back byte for byte when written again.

#include "store/list_file_codec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ostrane::DecodedList first = ostrane::decodeListFile(bytes);
    const auto written = first.entries.listFileBytes();
    if (!written)
        std::abort(); // everything read must be storable

    const ostrane::DecodedList second = ostrane::decodeListFile(*written);
    if (!second.unread.empty() || second.entries != first.entries)
        std::abort();

    const auto rewritten = second.entries.listFileBytes();
    if (!rewritten || *rewritten != *written)
        std::abort();
    return 0;
}
