// Parse, serialise, parse: the second reading gives the same entries as the first, and a file
// Ostrane wrote comes back byte for byte when written again.

#include "core/list_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::u16string_view> entriesOf(const ostrane::ListFileContents &contents)
{
    std::vector<std::u16string_view> entries;
    for (std::size_t i = 0; i < contents.entries.size(); ++i)
        entries.push_back(contents.entry(i));
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const ostrane::ListFileContents first = ostrane::parseListFile(bytes);
    const auto firstEntries = entriesOf(first);
    const auto written = ostrane::serialiseListFile(firstEntries);
    if (!written)
        std::abort(); // everything read must be storable

    const ostrane::ListFileContents second = ostrane::parseListFile(*written);
    if (!second.unread.empty() || entriesOf(second) != firstEntries)
        std::abort();

    const auto rewritten = ostrane::serialiseListFile(entriesOf(second));
    if (!rewritten || *rewritten != *written)
        std::abort();
    return 0;
}
