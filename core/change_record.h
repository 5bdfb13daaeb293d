#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The record of a run's changes, kept beside the list file while the run lasts, so that a run
// that ends badly (killed, its display gone, the power cut) loses none of them: a header naming
// when the run started, then one entry per change, each checked by its own CRC-32, so that a
// record cut short gives back every change written whole before the cut.
namespace ostrane {

// What a change did. Entries are held as the list file holds them (the entry cipher's bytes).
enum class ChangeKind : char {
    Added = 'A',
    Deleted = 'D',
    MasterPassword = 'P', // the master password as the settings file holds it (UTF-8)
};

struct Change {
    ChangeKind kind = ChangeKind::Added;
    std::string bytes;
    bool operator==(const Change &) const = default;
};

// The first bytes of a record: what it is, and when its run started (seconds since 1970, UTC).
std::string changeRecordHeader(std::int64_t startedAt);

// One change as it is appended to a record.
std::string encodedChange(const Change &change);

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

} // namespace ostrane
