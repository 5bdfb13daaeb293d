#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// What the window needs from the platform: message boxes, the clipboard, the one setting, the
// program folder and whole-file reads and atomic writes. Handlers reach the platform only through
// this interface, so tests can drive the window with a recording stand-in.
namespace ostrane {

struct Message {
    // The style numbers of the three icons.
    enum class Style { Critical = 16, Exclamation = 48, Information = 64 };

    QString title;
    QString text;
    Style style = Style::Critical;

    static Message critical(const QString &title, const QString &text) { return {title, text, Style::Critical}; }
    static Message exclamation(const QString &title, const QString &text) { return {title, text, Style::Exclamation}; }
    static Message information(const QString &title, const QString &text) { return {title, text, Style::Information}; }

    bool operator==(const Message &) const = default;
};

struct SettingKey {
    QString application;
    QString section;
    QString key;
};

struct FileRead {
    enum class Status {
        Read,
        Missing,
        Failed,   // the file is there but could not be read
        NotAFile, // a folder, FIFO, device or socket (or a link to one): never opened for reading
        TooLarge, // bigger than the caller's limit: not read at all
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString reason; // why it was not read, in words for the user

    bool read() const { return status == Status::Read; }
};

// A file to read as soon as the program folder's lock is taken, on the thread that takes it, and
// the caller's own walk over its bytes to make there as well. The walk runs on that thread: it
// must keep to what it is given and to what nothing else uses until the lock has been answered.
struct ReadAfterLock {
    QString path; // nothing is read when empty
    qsizetype maxBytes = 0;
    std::function<void(const QByteArray &)> walk; // may be empty
};

// The stored setting, or why it could not be read.
struct SettingRead {
    QString value;
    QString failure; // null when the value (or the default, when nothing is stored) was read
    bool ok() const { return failure.isNull(); }
};

// Whether this copy of the program has the program folder to itself.
struct FolderLock {
    enum class State {
        Taken,         // no other copy has it; held until the program ends
        HeldByAnother, // another running copy has it
        Unavailable,   // no lock can be made there (a read-only folder): nothing can be saved there either
    };
    State state = State::Taken;
    QString detail; // who holds it, or why it could not be made
};

// What the user chose after a save at close failed.
enum class SaveFailureChoice {
    TryAgain,           // the default: loses nothing
    CloseWithoutSaving, // the stored files stay as they were
    KeepOpen,           // Escape: back to the window, nothing closed
};

// The outcome of a write or copy: nothing on success, otherwise the reason in words for the user.
struct WriteOutcome {
    QString failure;
    // With a failure: the new bytes stand at the path all the same, but are not proven to survive
    // a power cut (the folder could not be synced). Without one, they are in place and on disk.
    bool inPlace = false;
    // A version found at the path that was not the one expected, kept under this path.
    QString keptAs;
    // What of the old file could not be carried over to the new one (owner, mode, ACL, attributes).
    QStringList notes;

    bool ok() const { return failure.isNull(); }
    static WriteOutcome success() { return {}; }
    static WriteOutcome failed(const QString &reason)
    {
        WriteOutcome outcome;
        outcome.failure = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
        return outcome;
    }
};

// What a save expects to find at the path it replaces: anything (a backup, the settings), no file
// at all, or exactly the bytes it last read or wrote there. Whatever else it finds is kept.
struct ExpectedFile {
    enum class Kind { Anything, Absent, Bytes };
    Kind kind = Kind::Anything;
    QByteArray bytes;

    static ExpectedFile anything() { return {}; }
    static ExpectedFile absent() { return {Kind::Absent, {}}; }
    static ExpectedFile holding(const QByteArray &bytes) { return {Kind::Bytes, bytes}; }
};

// Whether an append makes the file or adds to the one there.
enum class AppendTo {
    NewFile,      // creates it, owner-only, and fails when a file is there already
    ExistingFile, // fails when no file is there
};

// When appended bytes are synced to disk.
enum class SyncWhen {
    WithinASecond, // a timer syncs them; a power cut loses at most that last second
    Now,           // before the append returns
};

// What a start found of saves that an earlier run did not finish beside a file.
struct InterruptedSaves {
    QStringList putBack; // a whole earlier version put back where the file stood empty
    QStringList kept;    // kept under these paths: they hold something newer than the file
    QStringList failures;
    bool any() const { return !putBack.isEmpty() || !kept.isEmpty() || !failures.isEmpty(); }
};

class Services {
public:
    virtual ~Services() = default;

    // A modal box with one OK button; its window title is exactly `title`.
    virtual void showMessage(const Message &message) = 0;

    // An "Error!" box saying why a save at close failed, with the three choices of
    // SaveFailureChoice; Return tries again, Escape keeps the window open.
    virtual SaveFailureChoice askAfterFailedSave(const QString &text) = 0;

    // Puts the text on the clipboard, marked as a secret for clipboard managers.
    virtual void setSecretClipboardText(const QString &text) = 0;

    // Opens the address with the desktop's handler for it (a mailto link with the mail program);
    // false when no handler could be started.
    virtual bool openUrl(const QUrl &url) = 0;

    // The stored value, the default when none is stored, or why the settings could not be read.
    virtual SettingRead readSetting(const SettingKey &key, const QString &defaultValue) = 0;
    // Stores the value with the same guarantees as replaceFile; every other setting in the same
    // store is kept as it was, and a store that holds the value already is not written.
    virtual WriteOutcome writeSetting(const SettingKey &key, const QString &value) = 0;
    // Where the settings live, for messages.
    virtual QString settingsLocation(const SettingKey &key) const = 0;

    // The folder that holds the program file, whatever the current folder.
    virtual QString programFolder() const = 0;

    // Makes sure no other copy of the program works on the program folder while this one runs.
    // A lock left behind by a copy that no longer runs is taken over.
    virtual FolderLock lockProgramFolder() = 0;
    // Starts taking that lock, for lockProgramFolder to answer later: taking it waits for the disk,
    // and the caller can do other work meanwhile. Once the lock is taken, the file `thenRead`
    // names (if any) is read there as readFile would, and walked there when it was read; the next
    // readFile of it is answered from that read when the file has not changed since. Services
    // that lock at once need nothing here.
    virtual void beginLockingProgramFolder(const ReadAfterLock &thenRead) { Q_UNUSED(thenRead); }

    virtual bool fileExists(const QString &path) = 0;

    // The whole file, if it is a regular file of at most maxBytes bytes. Anything else is never
    // opened for reading, so a FIFO never blocks and a device is never read from.
    virtual FileRead readFile(const QString &path, qsizetype maxBytes) = 0;

    // Replaces the whole file with exactly these bytes, on disk before it returns (the file and
    // its folder are synced), or says truthfully what is there now and why. The new file is
    // readable and writable by its owner only from its first byte; an existing file's owner,
    // group, mode, ACL and extended attributes are carried over (notes say what could not be). A
    // version found there that is not the expected one, also one another program puts there while
    // this runs, is kept (keptAs). A path that is not a regular file (a folder, FIFO, device or
    // link) is never replaced. It never skips the write because the bytes match already.
    virtual WriteOutcome replaceFile(const QString &path, const QByteArray &bytes, const ExpectedFile &expected) = 0;
    WriteOutcome replaceFile(const QString &path, const QByteArray &bytes)
    {
        return replaceFile(path, bytes, ExpectedFile::anything());
    }

    // Finds what saves of `path` that an earlier run did not finish left beside it: removes what
    // holds nothing newer than the file, puts a whole version back where the file stands empty,
    // and keeps the rest under names that say so.
    virtual InterruptedSaves recoverInterruptedSaves(const QString &path) = 0;

    // Adds the bytes at the end of a regular file. They reach the operating system before this
    // returns, so a program that is killed loses none, and are synced to disk as `when` says, the
    // folder of a new file with them. A link, or anything but a regular file, is never written. A
    // failed append leaves the file as it was; so does a sync that fails later, which the next
    // append to or removal of the same file reports.
    virtual WriteOutcome appendToFile(const QString &path, const QByteArray &bytes, AppendTo to, SyncWhen when) = 0;

    // Removes the file, and syncs its folder so that it stays removed. No file there is success.
    virtual WriteOutcome removeFile(const QString &path) = 0;

    // Moves the file to "<path><suffix>", or the first of "-2", "-3", ... after that which is free,
    // without replacing anything, and syncs the folder; keptAs says where it went.
    virtual WriteOutcome keepAside(const QString &path, const QString &suffix) = 0;

    // Makes `to` a byte-for-byte copy of `from` (a regular file of at most maxBytes bytes), with
    // the same guarantees as replaceFile.
    virtual WriteOutcome copyFile(const QString &from, const QString &to, qsizetype maxBytes,
                                  const ExpectedFile &expected) = 0;
    WriteOutcome copyFile(const QString &from, const QString &to, qsizetype maxBytes)
    {
        return copyFile(from, to, maxBytes, ExpectedFile::anything());
    }
};

} // namespace ostrane
