#pragma once

// Replaces the whole content of one file in a folder, so that
//  - every file created is owner-only (0600) from its first byte, on every file system;
//  - a version another program put in place while we saved is never lost: whatever our new file
//    displaced is compared with what we expected there, and kept when it differs;
//  - an existing file keeps its owner, group, mode, POSIX ACL and extended attributes, or a note
//    says which could not be kept;
//  - the result says truthfully what is on disk now.
// Linux only, plain syscalls. Names are bytes: no encoding is assumed.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrane {

// What the caller believes stands at the name now. The bytes are the caller's, and must live as
// long as the replacement runs.
struct Expected {
    enum class Kind {
        Anything, // overwrite whatever is there (a backup, a settings file)
        Absent,   // the caller saw no file there: anything displaced is kept
        Bytes,    // the caller read or wrote exactly `bytes`: anything else displaced is kept
    };
    Kind kind = Kind::Anything;
    std::span<const std::byte> bytes;

    static Expected anything() { return {Kind::Anything, {}}; }
    static Expected absent() { return {Kind::Absent, {}}; }
    static Expected content(std::span<const std::byte> b) { return {Kind::Bytes, b}; }
};

struct ReplaceResult {
    enum class FolderSync {
        NotTried,    // nothing was renamed, or we stopped before
        Synced,      // fsync of the folder succeeded
        Unsupported, // the file system cannot sync a folder (EINVAL)
        Failed,      // fsync of the folder failed: the rename may not survive a power cut
    };
    // How the new file was put in place.
    enum class Method {
        None,
        Exchange,          // renameat2(RENAME_EXCHANGE): no window at all
        NoReplace,         // renameat2(RENAME_NOREPLACE) onto a free name
        MoveAwayThenLink,  // no renameat2 flags: rename(target -> aside), link(temp -> target)
        MoveAwayThenRename // neither flags nor hard links: a window of two syscalls remains
    };

    bool written = false;    // the new bytes now stand at the name
    bool fileSynced = false; // the new file's bytes and metadata were synced before it was put in place
    FolderSync folderSync = FolderSync::NotTried;
    Method method = Method::None;
    std::optional<std::string> displacedKeptAs; // another version was found and kept under this name
    std::vector<std::string> notKept;           // what of the old file's owner, mode, ACL and attributes was not kept
    std::vector<std::string> notes;             // fallbacks taken, leftovers
    int error = 0;                              // errno of the step that failed, 0 if none
    std::string failedStep;                     // "create", "write", "fdatasync", "exchange", "fsync folder", ...
    std::string description;                    // what is on disk now, in words

    // The new bytes are in place and proven to survive a power cut (as far as the file system can say).
    bool durable() const
    {
        return written && fileSynced && (folderSync == FolderSync::Synced || folderSync == FolderSync::Unsupported);
    }
};

// The steps a test may make fail: before the new file is made, before each piece of it is written,
// and before it is synced and put in place. A hook returns why the step fails, or nothing.
enum class ReplaceStep { Create, Write, Commit };
using ReplaceFault = std::function<std::string(ReplaceStep step, int piece)>;

// The pieces the new file is written in.
inline constexpr std::size_t kReplacePiece = 64 * 1024;

// Replaces (or creates) `name` in the folder `dirfd` with `bytes`. Never skips the write because
// the bytes already match: calling it again after a failed or unproven save really redoes the
// write, the syncs and the rename.
ReplaceResult replaceFileContent(int dirfd, const std::string &name, std::span<const std::byte> bytes,
                                 const Expected &expected, const ReplaceFault &fault = {});

// Temporary files: ".<name>.<12 hex>.saving" while the new bytes are written, ".<name>.<12 hex>.displaced"
// once they are synced and about to be swapped in, and afterwards for what they displaced. A save
// that is killed leaves one of them behind.
struct Leftover {
    std::string fileName;
    bool displaced = false; // ".displaced" rather than ".saving"
};
std::vector<Leftover> findLeftovers(int dirfd, const std::string &name);

// What a start found of the saves an earlier run did not finish, with the folder lock held.
struct LeftoverReport {
    std::vector<std::string> putBack; // a synced version put back at the name, which stood empty
    std::vector<std::string> kept;    // kept under "<name>.interrupted-save[-N]": they hold something newer
    std::vector<std::string> removed; // held nothing newer than the file at the name
    std::vector<std::string> failures;
};

// Puts the newest ".displaced" leftover back when nothing stands at the name; removes every
// leftover that holds nothing newer than the file at the name (the same bytes, or not modified
// after it); keeps the others as "<name>.interrupted-save", "-2", ...
LeftoverReport recoverLeftovers(int dirfd, const std::string &name);

// "<name><suffix>", then "-2", "-3"...: moves `from` there without replacing anything. Returns
// the name used, or nullopt with errno set.
std::optional<std::string> keepUnderFreeName(int dirfd, const std::string &from, const std::string &name,
                                             const std::string &suffix = ".changed-elsewhere");

} // namespace ostrane
