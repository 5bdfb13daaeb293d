#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record of a run's changes, kept beside the list file while the run lasts, so that a run
// that ends badly (killed, its display gone, the power cut) loses none of them: a header naming
// when the record was started, then one entry per change, each checked by its own CRC-32, so
// that a record cut short gives back every change written whole before the cut.
//
// Entry changes are relative to the list file: a ListFile mark says which list file (by size and
// CRC-32) the changes after it apply to. A record starts with one, and every save of the list file
// adds one before it writes, so the next start applies exactly the changes made after the list
// file it finds was written, however the run ended, and never one twice.
namespace ostrane {

enum class ChangeKind : char {
    ListFile = 'L',       // the list file holds the list as it stands here (its listFileMark)
    Added = 'A',          // an entry, as the list file holds it (the entry cipher's bytes)
    Deleted = 'D',        // likewise
    MasterPassword = 'P', // the master password saved on the options panel, UTF-16LE
};

struct Change {
    ChangeKind kind = ChangeKind::Added;
    std::int64_t at = 0; // when it was made: seconds since 1970, UTC
    std::string bytes;
    bool operator==(const Change &) const = default;
};

// The first bytes of a record: what it is, and when it was started (seconds since 1970, UTC).
std::string changeRecordHeader(std::int64_t startedAt);

// One change as it is appended to a record.
std::string encodedChange(const Change &change);

// What a ListFile change holds for a list file of these bytes.
std::string listFileMark(std::string_view listFileBytes);

struct ChangeRecord {
    enum class Status {
        Whole,      // every byte belongs to a whole change
        CutShort,   // the changes are those written whole before `readBytes`; the rest is damaged
        Unreadable, // no header this program writes: nothing can be taken from it
    };
    Status status = Status::Unreadable;
    std::int64_t startedAt = 0;
    std::vector<Change> changes; // in the order they were made
    std::size_t readBytes = 0;   // the header and the whole changes
};

// Reads a record: every change written whole, up to the first damage.
ChangeRecord parseChangeRecord(std::string_view bytes);

// What of a record a start applies to the list file it found.
struct Replay {
    // A mark of the record names this list file. When none does, the list file was replaced by
    // something the record knows nothing of, and nothing of it may be applied.
    bool listFileKnown = false;
    std::vector<Change> entryChanges;          // Added and Deleted after the last such mark, in order
    std::optional<std::string> masterPassword; // the last one recorded, when the list file is known
};
Replay replayOnto(const ChangeRecord &record, std::string_view listFileBytes);

} // namespace ostrane
