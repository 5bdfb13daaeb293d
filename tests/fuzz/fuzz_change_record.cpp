// Any bytes at all, read as a record of a run's changes: no crash, no undefined behaviour, what
// comes back is exactly what the record's own writer makes of it again, and replaying it onto a
// list file gives back only entry changes it read.

#include "core/change_record.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const ostrane::ChangeRecord record = ostrane::parseChangeRecord(bytes);
    if (record.readBytes > size)
        std::abort();
    if (record.status == ostrane::ChangeRecord::Status::Unreadable) {
        if (!record.changes.empty() || record.readBytes != 0)
            std::abort();
        return 0;
    }
    // The whole changes, written again, are the bytes they were read from.
    std::string again = ostrane::changeRecordHeader(record.startedAt);
    for (const ostrane::Change &change : record.changes)
        again += ostrane::encodedChange(change);
    if (again != bytes.substr(0, record.readBytes))
        std::abort();
    if ((record.status == ostrane::ChangeRecord::Status::Whole) != (record.readBytes == size))
        std::abort();
    // Replayed onto any list file, only entry changes come back, never more than were read.
    const ostrane::Replay replay = ostrane::replayOnto(record, bytes.substr(0, size / 2));
    if (!replay.listFileKnown && (!replay.entryChanges.empty() || replay.masterPassword))
        std::abort();
    if (replay.entryChanges.size() > record.changes.size())
        std::abort();
    for (const ostrane::Change &change : replay.entryChanges) {
        if (change.kind != ostrane::ChangeKind::Added && change.kind != ostrane::ChangeKind::Deleted)
            std::abort();
    }
    return 0;
}
