#include "runtime/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace ostrane {

namespace {

constexpr const char kSaving[] = ".saving";
constexpr const char kDisplaced[] = ".displaced";
constexpr const char kAcl[] = "system.posix_acl_access";
constexpr int kRaceRounds = 16; // how often we go round when another program keeps changing the name

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes and reports close()'s own failure (NFS and FUSE may report a lost write only here).
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int fd_;
};

std::string errText(int e)
{
    return std::string(::strerrordesc_np(e) ? ::strerrordesc_np(e) : "unknown error");
}

std::string randomHex()
{
    unsigned char raw[6];
    size_t got = 0;
    while (got < sizeof raw) {
        const ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) { // no entropy source: fall back to pid and a counter, still unique enough with O_EXCL
            static unsigned counter = 0;
            const unsigned long v = (static_cast<unsigned long>(::getpid()) << 16) ^ ++counter;
            std::memcpy(raw, &v, sizeof raw);
            break;
        }
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : raw) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// The part of every temporary name that identifies the file: ".<name>." cut so that the whole
// name stays within NAME_MAX (255 bytes).
std::string tempPrefix(const std::string &name)
{
    const size_t room = 255 - 2 - 12 - (sizeof kDisplaced - 1);
    return "." + name.substr(0, std::min(name.size(), room)) + ".";
}

std::string tempName(const std::string &name, const char *suffix)
{
    return tempPrefix(name) + randomHex() + suffix;
}

bool exists(int dirfd, const std::string &n)
{
    struct stat st;
    return ::fstatat(dirfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// Writes everything, going on after short writes and EINTR. Returns 0 or the errno.
int writeAll(int fd, std::span<const std::byte> bytes)
{
    while (!bytes.empty()) {
        const size_t chunk = std::min<size_t>(bytes.size(), 1 << 20);
        const ssize_t n = ::write(fd, bytes.data(), chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // a regular file never accepts nothing without saying why
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
    return 0;
}

int syncFd(int fd, bool dataOnly)
{
    for (;;) {
        const int rc = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
        if (rc == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

enum class Same { Yes, No, Unreadable };

// Whether the file at `n` is a regular file holding exactly `expected`.
Same holds(int dirfd, const std::string &n, std::span<const std::byte> expected, int &err)
{
    Fd fd(::openat(dirfd, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        err = errno;
        return errno == ELOOP ? Same::No : Same::Unreadable; // a symbolic link is not our bytes
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        err = errno;
        return Same::Unreadable;
    }
    if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) != expected.size())
        return Same::No;
    std::vector<std::byte> buf(1 << 20);
    size_t at = 0;
    for (;;) {
        const ssize_t n2 = ::read(fd.get(), buf.data(), buf.size());
        if (n2 < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return Same::Unreadable;
        }
        if (n2 == 0)
            return at == expected.size() ? Same::Yes : Same::No;
        if (at + static_cast<size_t>(n2) > expected.size() ||
            std::memcmp(buf.data(), expected.data() + at, static_cast<size_t>(n2)) != 0)
            return Same::No;
        at += static_cast<size_t>(n2);
    }
}

std::vector<std::string> listXattrs(int fd, int &err)
{
    err = 0;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            err = errno;
            return {};
        }
        std::string buf(static_cast<size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, buf.data(), buf.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0) {
            err = errno;
            return {};
        }
        std::vector<std::string> names;
        for (size_t at = 0; at < static_cast<size_t>(got);) {
            const size_t len = std::strlen(buf.c_str() + at);
            names.emplace_back(buf.substr(at, len));
            at += len + 1;
        }
        return names;
    }
}

std::optional<std::string> getXattr(int fd, const std::string &attr, int &err)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, attr.c_str(), nullptr, 0);
        if (size < 0) {
            err = errno;
            return std::nullopt;
        }
        std::string value(static_cast<size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, attr.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0) {
            err = errno;
            return std::nullopt;
        }
        value.resize(static_cast<size_t>(got));
        return value;
    }
}

// Gives the new file the old one's owner, group, extended attributes (the POSIX ACL among them)
// and mode, in that order: chown clears set-id bits and capabilities, and setting an ACL rewrites
// the group bits of the mode. What cannot be given is noted, never silently dropped.
void copyMetadata(int oldFd, const struct stat &old, int newFd, std::vector<std::string> &notes)
{
    mode_t finalMode = old.st_mode & 07777;
    struct stat now;
    if (::fstat(newFd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
        if (::fchown(newFd, old.st_uid, old.st_gid) != 0) {
            const int e = errno;
            // Not root and not the owner: perhaps at least the group (allowed if we are in it).
            const bool groupKept = now.st_gid == old.st_gid || ::fchown(newFd, static_cast<uid_t>(-1), old.st_gid) == 0;
            notes.push_back("owner " + std::to_string(old.st_uid) + " not kept (" + errText(e) +
                            "): the file is now owned by " + std::to_string(now.st_uid) +
                            (groupKept ? std::string() : "; group " + std::to_string(old.st_gid) + " not kept either"));
        }
    }

    bool aclLost = false;
    if (oldFd >= 0) {
        int err = 0;
        const std::vector<std::string> oldNames = listXattrs(oldFd, err);
        if (err != 0 && err != ENOTSUP)
            notes.push_back("extended attributes of the old file could not be listed (" + errText(err) +
                            "): none kept");
        for (const std::string &attr : oldNames) {
            int gerr = 0;
            const std::optional<std::string> value = getXattr(oldFd, attr, gerr);
            if (!value) {
                if (gerr == ENODATA)
                    continue; // removed meanwhile
                notes.push_back("extended attribute \"" + attr + "\" could not be read (" + errText(gerr) +
                                "): not kept");
                aclLost = aclLost || attr == kAcl;
                continue;
            }
            if (::fsetxattr(newFd, attr.c_str(), value->data(), value->size(), 0) != 0) {
                notes.push_back("extended attribute \"" + attr + "\" not kept (" + errText(errno) + ")");
                aclLost = aclLost || attr == kAcl;
            }
        }
        // The new file may have been given attributes the old one lacked (an ACL from the folder's
        // default ACL, a security label): take away those the old file did not have.
        int nerr = 0;
        for (const std::string &attr : listXattrs(newFd, nerr)) {
            if (std::find(oldNames.begin(), oldNames.end(), attr) != oldNames.end() || err != 0)
                continue;
            if (::fremovexattr(newFd, attr.c_str()) != 0 && errno != ENODATA)
                notes.push_back("extended attribute \"" + attr +
                                "\", which the old file lacked, could not be removed (" + errText(errno) + ")");
        }
    } else {
        notes.push_back("the old file could not be opened to read its extended attributes and ACL: none kept");
        aclLost = true;
    }
    if (aclLost) {
        // With an ACL, the group bits of the mode are the ACL mask; without it they would grant
        // the owning group that much. Grant less, never more.
        finalMode &= ~static_cast<mode_t>(070);
        notes.push_back("without the old ACL, the group gets no access (mode " + [&] {
            char b[8];
            std::snprintf(b, sizeof b, "%04o", static_cast<unsigned>(finalMode));
            return std::string(b);
        }() + ")");
    }
    if (::fchmod(newFd, finalMode) != 0)
        notes.push_back("mode not kept (" + errText(errno) + "): the file stays owner-only (0600)");
}

bool flagsUnsupported(int e)
{
    return e == EINVAL || e == ENOSYS || e == ENOTSUP;
}
bool linksUnsupported(int e)
{
    return e == EPERM || e == ENOTSUP || e == ENOSYS || e == EMLINK;
}

} // namespace

std::optional<std::string> keepUnderFreeName(int dirfd, const std::string &from, const std::string &name,
                                             const std::string &suffix)
{
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = name + suffix + (n > 1 ? "-" + std::to_string(n) : std::string());
        if (::renameat2(dirfd, from.c_str(), dirfd, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return candidate;
        if (errno == EEXIST)
            continue;
        if (!flagsUnsupported(errno))
            return std::nullopt;
        // No renameat2 flags: a hard link never replaces anything either.
        if (::linkat(dirfd, from.c_str(), dirfd, candidate.c_str(), 0) == 0) {
            if (::unlinkat(dirfd, from.c_str(), 0) != 0) {
                // Both names hold it: the kept one is what counts; the other is a leftover.
            }
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        if (!linksUnsupported(errno))
            return std::nullopt;
        // Neither: look, then rename. Only a file landing in the same microsecond could be lost.
        if (exists(dirfd, candidate))
            continue;
        if (::renameat(dirfd, from.c_str(), dirfd, candidate.c_str()) == 0)
            return candidate;
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

ReplaceResult replaceFileContent(int dirfd, const std::string &name, std::span<const std::byte> bytes,
                                 const Expected &expected, const ReplaceFault &fault)
{
    const auto injected = [&fault](ReplaceStep step, int piece) { return fault ? fault(step, piece) : std::string(); };
    ReplaceResult r;
    const auto fail = [&r](const char *step, int e, std::string what) {
        r.failedStep = step;
        r.error = e;
        r.description = std::move(what);
        return r;
    };
    const std::string untouched = "\"" + name + "\" is as it was";

    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return fail("name", EINVAL, "\"" + name + "\" is not a file name");

    // 1. What stands at the name now: its metadata is given to the new file.
    struct stat old {};
    bool existed = ::fstatat(dirfd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed && errno != ENOENT)
        return fail("stat", errno, "\"" + name + "\" could not be looked at: " + errText(errno) + "; nothing written");
    if (existed && !S_ISREG(old.st_mode))
        return fail("stat", S_ISLNK(old.st_mode) ? ELOOP : EISDIR,
                    "\"" + name + "\" is not a regular file (" +
                        (S_ISLNK(old.st_mode) ? "a symbolic link" : "a folder or special file") +
                        "); left as it is, nothing written");
    Fd oldFd;
    if (existed) {
        oldFd.reset(::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (oldFd && ::fstat(oldFd.get(), &old) != 0)
            oldFd.reset();
        if (old.st_nlink > 1)
            r.notes.push_back("\"" + name + "\" had " + std::to_string(old.st_nlink) +
                              " names (hard links); the other names keep the old content");
    }

    // 2. The new file: created owner-only, never wider, before its first byte.
    if (const std::string why = injected(ReplaceStep::Create, 0); !why.empty())
        return fail("create", 0, why);
    Fd fd;
    std::string tmp;
    for (int attempt = 0; attempt < kRaceRounds && !fd; ++attempt) {
        tmp = tempName(name, kSaving);
        fd.reset(::openat(dirfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (!fd && errno != EEXIST)
            return fail("create", errno,
                        "a new file could not be made beside \"" + name + "\": " + errText(errno) + "; " + untouched);
    }
    if (!fd)
        return fail("create", EEXIST, "no free temporary name beside \"" + name + "\"; " + untouched);
    const auto abandon = [&](const char *step, int e, const std::string &why) {
        fd.reset();
        if (::unlinkat(dirfd, tmp.c_str(), 0) != 0)
            r.notes.push_back("the unfinished new file \"" + tmp + "\" could not be removed: " + errText(errno));
        return fail(step, e, "\"" + name + "\" could not be saved: " + why + ": " + errText(e) + "; " + untouched);
    };
    // A failure a test asks for: the same clean-up, with the reason it gave.
    const auto abandonFor = [&](const char *step, const std::string &why) {
        fd.reset();
        ::unlinkat(dirfd, tmp.c_str(), 0);
        return fail(step, 0, why);
    };
    struct stat created;
    if (::fstat(fd.get(), &created) != 0)
        return abandon("fstat", errno, "the new file could not be looked at");
    if ((created.st_mode & 0777) != 0600) {
        // umask only narrows, but a folder's default ACL or a file system's own rules may not.
        if (::fchmod(fd.get(), 0600) != 0)
            return abandon("fchmod", errno, "the new file could not be made owner-only");
        char b[128];
        std::snprintf(b, sizeof b, "the new file was created with mode %04o; made 0600 before any byte was written",
                      static_cast<unsigned>(created.st_mode & 07777));
        r.notes.push_back(b);
    }

    // 3. The bytes, in pieces, synced.
    int piece = 0;
    for (std::span<const std::byte> rest = bytes; !rest.empty(); ++piece) {
        if (const std::string why = injected(ReplaceStep::Write, piece); !why.empty())
            return abandonFor("write", why);
        const std::span<const std::byte> chunk = rest.first(std::min(rest.size(), kReplacePiece));
        if (const int e = writeAll(fd.get(), chunk))
            return abandon("write", e, "writing the new file failed");
        rest = rest.subspan(chunk.size());
    }
    if (const std::string why = injected(ReplaceStep::Commit, 0); !why.empty())
        return abandonFor("commit", why);
    if (const int e = syncFd(fd.get(), true))
        return abandon("fdatasync", e, "the new file could not be written to disk");

    // 4. The old file's owner, attributes and mode, only now that the bytes are on disk; then the
    //    inode itself is synced.
    if (existed)
        copyMetadata(oldFd.get(), old, fd.get(), r.notKept);
    oldFd.reset();
    if (const int e = syncFd(fd.get(), false))
        return abandon("fsync", e, "the new file could not be written to disk");
    if (const int e = fd.close())
        return abandon("close", e, "closing the new file failed");
    r.fileSynced = true;

    // 5. Put it in place without ever destroying an unseen version.
    std::vector<std::string> displaced; // names now holding whatever stood at `name`
    bool haveFlags = true;
    {
        // Renaming our own temporary file with RENAME_NOREPLACE both gives it the name that says
        // "may hold a displaced version" and finds out whether the file system has the flags.
        const std::string swap = tempName(name, kDisplaced);
        if (::renameat2(dirfd, tmp.c_str(), dirfd, swap.c_str(), RENAME_NOREPLACE) == 0)
            tmp = swap;
        else if (flagsUnsupported(errno))
            haveFlags = false;
        else
            return abandon("rename", errno, "the new file could not be renamed");
    }
    bool presumedThere = existed;
    for (int round = 0; haveFlags && r.method == ReplaceResult::Method::None; ++round) {
        if (round == kRaceRounds)
            return abandon("rename", EAGAIN, "another program keeps creating and removing it");
        if (presumedThere) {
            if (::renameat2(dirfd, tmp.c_str(), dirfd, name.c_str(), RENAME_EXCHANGE) == 0) {
                r.method = ReplaceResult::Method::Exchange;
                displaced.push_back(tmp);
            } else if (errno == ENOENT && exists(dirfd, tmp)) {
                presumedThere = false; // removed meanwhile
            } else if (flagsUnsupported(errno)) {
                haveFlags = false;
            } else {
                return abandon("exchange", errno, "the new file could not be swapped in");
            }
        } else {
            if (::renameat2(dirfd, tmp.c_str(), dirfd, name.c_str(), RENAME_NOREPLACE) == 0)
                r.method = ReplaceResult::Method::NoReplace;
            else if (errno == EEXIST)
                presumedThere = true; // created meanwhile: swap with it instead
            else if (flagsUnsupported(errno))
                haveFlags = false;
            else
                return abandon("rename", errno, "the new file could not be renamed into place");
        }
    }
    // Without renameat2 flags: move whatever stands there aside (a rename to a fresh name
    // destroys nothing), then link ours in (a link never replaces). If another version landed in
    // between, the link fails with EEXIST and that one is moved aside too.
    int placeError = 0; // when the new file could not be put in place after all
    std::string placeStep, placeWhy;
    bool putBack = false;
    if (!haveFlags) {
        r.notes.push_back(
            "this file system has no renameat2 flags: the old file was moved aside, then the new one linked in");
        for (int round = 0; r.method == ReplaceResult::Method::None && placeError == 0; ++round) {
            if (round == kRaceRounds) {
                placeError = EAGAIN;
                placeStep = "link";
                placeWhy = "another program kept putting versions there";
                break;
            }
            std::string aside;
            do
                aside = tempName(name, kDisplaced);
            while (exists(dirfd, aside));
            if (::renameat(dirfd, name.c_str(), dirfd, aside.c_str()) == 0)
                displaced.push_back(aside);
            else if (errno != ENOENT && displaced.empty())
                return abandon("rename", errno, "the old file could not be moved aside");
            else if (errno != ENOENT) {
                placeError = errno;
                placeStep = "rename";
                placeWhy = "a version that landed meanwhile could not be moved aside";
                break;
            }
            if (::linkat(dirfd, tmp.c_str(), dirfd, name.c_str(), 0) == 0) {
                r.method = ReplaceResult::Method::MoveAwayThenLink;
                if (::unlinkat(dirfd, tmp.c_str(), 0) != 0)
                    r.notes.push_back("the new file's temporary name \"" + tmp +
                                      "\" could not be removed: " + errText(errno));
                break;
            }
            if (errno == EEXIST)
                continue; // another version landed in between: move it aside too
            int e = errno;
            if (linksUnsupported(e)) {
                if (::renameat(dirfd, tmp.c_str(), dirfd, name.c_str()) == 0) {
                    r.method = ReplaceResult::Method::MoveAwayThenRename;
                    r.notes.push_back(
                        "no hard links either: a version landing between two renames would have been lost");
                    break;
                }
                e = errno;
            }
            placeError = e;
            placeStep = "link";
            placeWhy = "the new file could not be put in place";
        }
        if (placeError != 0) {
            if (::unlinkat(dirfd, tmp.c_str(), 0) != 0)
                r.notes.push_back("the new file \"" + tmp + "\" could not be removed: " + errText(errno));
            // The name may be empty now: put back the last version moved aside, never over a newcomer.
            if (!displaced.empty() && !exists(dirfd, name) &&
                ::linkat(dirfd, displaced.back().c_str(), dirfd, name.c_str(), 0) == 0) {
                ::unlinkat(dirfd, displaced.back().c_str(), 0);
                displaced.pop_back();
                placeWhy += "; the file found there was put back";
                putBack = true;
            }
        }
    }
    r.written = placeError == 0;

    // 6. Whatever was displaced: removed if it is what the caller expected, else kept.
    for (const std::string &d : displaced) {
        bool remove = expected.kind == Expected::Kind::Anything;
        int err = 0;
        if (expected.kind == Expected::Kind::Bytes) {
            const Same same = holds(dirfd, d, expected.bytes, err);
            remove = same == Same::Yes;
            if (same == Same::Unreadable && err == ENOENT) {
                r.notes.push_back("the displaced version \"" + d +
                                  "\" was removed by another program before it could be checked");
                continue;
            }
            if (same == Same::Unreadable)
                r.notes.push_back("the displaced file could not be read to check it (" + errText(err) + "): kept");
        }
        if (remove) {
            if (::unlinkat(dirfd, d.c_str(), 0) != 0)
                r.notes.push_back("the old version \"" + d + "\" could not be removed: " + errText(errno));
            continue;
        }
        if (const auto kept = keepUnderFreeName(dirfd, d, name)) {
            if (!r.displacedKeptAs)
                r.displacedKeptAs = *kept;
            else
                r.notes.push_back("another displaced version was kept as \"" + *kept + "\"");
        } else if (errno == ENOENT && !exists(dirfd, d)) {
            r.notes.push_back("the displaced version \"" + d +
                              "\" was removed by another program before it could be kept");
        } else {
            r.notes.push_back("a version changed elsewhere stays as \"" + d + "\" (" + errText(errno) + ")");
            if (!r.displacedKeptAs)
                r.displacedKeptAs = d;
        }
    }

    // 7. The folder, so that the renames survive a power cut.
    std::string kept = r.displacedKeptAs ? "; the version found there is kept as \"" + *r.displacedKeptAs + "\"" : "";
    if (placeError != 0) {
        // Versions were moved about: sync the folder anyway, but the save itself failed.
        if (syncFd(dirfd, false) == 0)
            r.folderSync = ReplaceResult::FolderSync::Synced;
        else
            r.folderSync = errno == EINVAL ? ReplaceResult::FolderSync::Unsupported : ReplaceResult::FolderSync::Failed;
        return fail(placeStep.c_str(), placeError,
                    "\"" + name + "\" could not be saved: " + placeWhy + " (" + errText(placeError) + ")" +
                        (putBack               ? std::string()
                         : exists(dirfd, name) ? "; it holds a version another program put there"
                                               : "; no file stands there now") +
                        kept);
    }
    if (syncFd(dirfd, false) == 0) {
        r.folderSync = ReplaceResult::FolderSync::Synced;
    } else if (errno == EINVAL) {
        r.folderSync = ReplaceResult::FolderSync::Unsupported;
        r.notes.push_back("this file system cannot sync a folder");
    } else {
        r.folderSync = ReplaceResult::FolderSync::Failed;
        r.error = errno;
        r.failedStep = "fsync folder";
        r.description = "\"" + name + "\" now holds the new content, but the folder could not be synced (" +
                        errText(errno) + "): it may not survive a power cut; save again" + kept;
        return r;
    }
    r.description = "\"" + name + "\" holds the new content, on disk" + kept;
    return r;
}

std::vector<Leftover> findLeftovers(int dirfd, const std::string &name)
{
    std::vector<Leftover> found;
    const int dup = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dup < 0)
        return found;
    DIR *dir = ::fdopendir(dup);
    if (!dir) {
        ::close(dup);
        return found;
    }
    const std::string prefix = tempPrefix(name);
    while (const dirent *e = ::readdir(dir)) {
        const std::string n = e->d_name;
        const auto is = [&](const char *suffix) {
            const size_t sl = std::strlen(suffix);
            if (n.size() != prefix.size() + 12 + sl || n.compare(0, prefix.size(), prefix) != 0 ||
                n.compare(n.size() - sl, sl, suffix) != 0)
                return false;
            return std::all_of(n.begin() + static_cast<long>(prefix.size()), n.end() - static_cast<long>(sl),
                               [](char c) { return std::strchr("0123456789abcdef", c) && c; });
        };
        if (is(kSaving))
            found.push_back({n, false});
        else if (is(kDisplaced))
            found.push_back({n, true});
    }
    ::closedir(dir);
    return found;
}

LeftoverReport recoverLeftovers(int dirfd, const std::string &name)
{
    LeftoverReport report;
    std::vector<Leftover> left = findLeftovers(dirfd, name);
    if (left.empty())
        return report;
    const auto modified = [dirfd](const std::string &n, struct timespec &when) {
        struct stat st;
        if (::fstatat(dirfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        when = st.st_mtim;
        return true;
    };
    const auto later = [](const struct timespec &a, const struct timespec &b) {
        return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
    };
    if (!exists(dirfd, name)) {
        // Killed between moving the old file aside and putting the new one in place: a
        // ".displaced" file is always a whole, synced version; the newest goes back.
        auto newest = left.end();
        struct timespec best {};
        for (auto it = left.begin(); it != left.end(); ++it) {
            struct timespec when {};
            if (it->displaced && modified(it->fileName, when) && (newest == left.end() || later(when, best))) {
                newest = it;
                best = when;
            }
        }
        if (newest != left.end()) {
            const bool back =
                ::renameat2(dirfd, newest->fileName.c_str(), dirfd, name.c_str(), RENAME_NOREPLACE) == 0 ||
                (flagsUnsupported(errno) && ::linkat(dirfd, newest->fileName.c_str(), dirfd, name.c_str(), 0) == 0 &&
                 ::unlinkat(dirfd, newest->fileName.c_str(), 0) == 0);
            if (back) {
                report.putBack.push_back(newest->fileName);
                left.erase(newest);
            }
        }
    }
    // Everything else is compared with what stands at the name now.
    std::vector<std::byte> current;
    bool haveCurrent = false;
    struct timespec currentModified {};
    {
        Fd fd(::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            currentModified = st.st_mtim;
            current.resize(static_cast<size_t>(st.st_size));
            size_t at = 0;
            haveCurrent = true;
            while (at < current.size()) {
                const ssize_t n = ::read(fd.get(), current.data() + at, current.size() - at);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    haveCurrent = false;
                    break;
                }
                at += static_cast<size_t>(n);
            }
        }
    }
    for (const Leftover &l : left) {
        int err = 0;
        struct timespec when {};
        const bool nothingNewer = haveCurrent && ((modified(l.fileName, when) && !later(when, currentModified)) ||
                                                  holds(dirfd, l.fileName, current, err) == Same::Yes);
        if (nothingNewer) {
            if (::unlinkat(dirfd, l.fileName.c_str(), 0) == 0)
                report.removed.push_back(l.fileName);
            else
                report.failures.push_back("\"" + l.fileName + "\" could not be removed: " + errText(errno));
            continue;
        }
        if (const auto kept = keepUnderFreeName(dirfd, l.fileName, name, ".interrupted-save"))
            report.kept.push_back(*kept);
        else
            report.failures.push_back("\"" + l.fileName + "\" could not be kept: " + errText(errno));
    }
    if (syncFd(dirfd, false) != 0 && errno != EINVAL)
        report.failures.push_back("the folder could not be synced: " + errText(errno));
    return report;
}

} // namespace ostrane
