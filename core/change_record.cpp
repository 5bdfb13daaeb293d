/*
 * Writes and reads the change record in a little-endian layout. It opens with a 20-byte header:
 * the magic, the start time, and a CRC over those 16 bytes. Each change then follows as a kind
 * byte, an 8-byte time, a 4-byte length, its bytes, and a CRC over everything before it in that
 * change. parseChangeRecord keeps each change up to the first damaged one, and replayOnto chooses
 * from those what a start applies to the list file it found.
 */
#include "core/change_record.h"

#include <array>

namespace ostrane {

namespace {

constexpr std::string_view kMagic = "OSTRCHG1";
constexpr std::size_t kHeaderSize = 8 + 8 + 4;         // magic, start time, CRC
constexpr std::size_t kChangeOverhead = 1 + 8 + 4 + 4; // kind, time, length, CRC
// No change holds more than a master password could: far more than any entry line.
constexpr std::uint32_t kMaxChangeBytes = 16 * 1024 * 1024;

// Reflected CRC-32 with polynomial 0xEDB88320, started and finished with an XOR of 0xFFFFFFFF; the
// 256-entry table is built on the first call only, after which each byte costs one lookup.
std::uint32_t crc32(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void appendLittleEndian(std::string &out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The first byte is the least significant: reading from the end shifts each earlier byte in below
// the later ones, so bytes 01 02 give 0x0201; at most 8 bytes fit.
std::uint64_t littleEndian(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Only the four kinds written are accepted; any other first byte stops parsing there as cut short.
bool isKind(char c)
{
    return c == static_cast<char>(ChangeKind::ListFile) || c == static_cast<char>(ChangeKind::Added) ||
           c == static_cast<char>(ChangeKind::Deleted) || c == static_cast<char>(ChangeKind::MasterPassword);
}

} // namespace

std::string changeRecordHeader(std::int64_t startedAt)
{
    std::string header(kMagic);
    appendLittleEndian(header, static_cast<std::uint64_t>(startedAt), 8);
    appendLittleEndian(header, crc32(header), 4);
    return header;
}

std::string encodedChange(const Change &change)
{
    std::string out(1, static_cast<char>(change.kind));
    appendLittleEndian(out, static_cast<std::uint64_t>(change.at), 8);
    appendLittleEndian(out, change.bytes.size(), 4);
    out += change.bytes;
    appendLittleEndian(out, crc32(out), 4);
    return out;
}

std::string listFileMark(std::string_view listFileBytes)
{
    std::string mark;
    appendLittleEndian(mark, listFileBytes.size(), 8);
    appendLittleEndian(mark, crc32(listFileBytes), 4);
    return mark;
}

ChangeRecord parseChangeRecord(std::string_view bytes)
{
    ChangeRecord record;
    // A short, foreign or damaged header leaves the record Unreadable with readBytes 0, so nothing
    // of it is used.
    if (bytes.size() < kHeaderSize || bytes.substr(0, kMagic.size()) != kMagic ||
        littleEndian(bytes.substr(16, 4)) != crc32(bytes.substr(0, 16)))
        return record;
    record.startedAt = static_cast<std::int64_t>(littleEndian(bytes.substr(8, 8)));
    record.readBytes = kHeaderSize;
    record.status = ChangeRecord::Status::Whole;
    std::size_t pos = kHeaderSize;
    while (pos < bytes.size()) {
        const std::string_view rest = bytes.substr(pos);
        if (rest.size() < kChangeOverhead || !isKind(rest[0])) {
            record.status = ChangeRecord::Status::CutShort;
            break;
        }
        const std::uint64_t length = littleEndian(rest.substr(9, 4));
        // The length is compared with the bytes left before the CRC is read, so substr never gets
        // a position past the end. A change of 5 bytes takes 17 + 5 = 22 bytes, and pos moves on
        // by 22.
        if (length > kMaxChangeBytes || rest.size() < kChangeOverhead + length ||
            littleEndian(rest.substr(13 + length, 4)) != crc32(rest.substr(0, 13 + length))) {
            record.status = ChangeRecord::Status::CutShort;
            break;
        }
        record.changes.push_back({static_cast<ChangeKind>(rest[0]),
                                  static_cast<std::int64_t>(littleEndian(rest.substr(1, 8))),
                                  std::string(rest.substr(13, length))});
        pos += kChangeOverhead + length;
        record.readBytes = pos;
    }
    return record;
}

Replay replayOnto(const ChangeRecord &record, std::string_view listFileBytes)
{
    Replay replay;
    const std::string current = listFileMark(listFileBytes);
    std::size_t from = record.changes.size();
    // Scanning from the end makes the latest matching mark win. With [L m0, A x, L m1, D y, A z],
    // a file marked m1 gives from = 3, so D y and A z apply; a file still marked m0 gives from =
    // 1, so A x, D y and A z apply.
    for (std::size_t i = record.changes.size(); i-- > 0;) {
        const Change &change = record.changes[i];
        if (change.kind == ChangeKind::ListFile && change.bytes == current) {
            from = i + 1;
            replay.listFileKnown = true;
            break;
        }
    }
    if (!replay.listFileKnown)
        return replay;
    // A mark after this one whose save did not happen says nothing: the changes around it apply.
    for (std::size_t i = from; i < record.changes.size(); ++i) {
        const Change &change = record.changes[i];
        if (change.kind == ChangeKind::Added || change.kind == ChangeKind::Deleted)
            replay.entryChanges.push_back(change);
    }
    // The master password is taken from the whole record, including changes before the mark, and
    // the latest one wins.
    for (const Change &change : record.changes) {
        if (change.kind == ChangeKind::MasterPassword)
            replay.masterPassword = change.bytes;
    }
    return replay;
}

} // namespace ostrane
