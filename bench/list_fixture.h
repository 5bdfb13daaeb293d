#pragma once

#include <string>
#include <vector>

// A list of the size a real user might keep, as Ostrane would write it: sorted, entries of
// typical length, each encoded with the entry cipher.
namespace benchfixture {

inline std::vector<std::u16string> entryLines(int count)
{
    std::vector<std::u16string> lines;
    lines.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string line = "Program " + std::to_string(100000 + i) + " : user" + std::to_string(i % 97) +
                           "@example.org : Pa55-word-" + std::to_string(i * 7919 % 100000);
        // A character whose cipher would be the line end is nudged, as a user would have to.
        for (std::size_t p = 0; p < line.size(); ++p) {
            if ((static_cast<unsigned char>(line[p]) ^ (p + 1)) == '\r')
                line[p] = char(line[p] ^ 1);
        }
        lines.emplace_back(line.begin(), line.end());
    }
    return lines;
}

inline std::string listFile(int count)
{
    std::string bytes;
    for (const auto &line : entryLines(count)) {
        for (std::size_t i = 0; i < line.size(); ++i)
            bytes += char(line[i] ^ (i + 1));
        bytes += "\r\n";
    }
    return bytes + "\r\n";
}

} // namespace benchfixture
