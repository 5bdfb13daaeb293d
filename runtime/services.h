#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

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
    bool ok() const { return failure.isNull(); }
    static WriteOutcome success() { return {}; }
    static WriteOutcome failed(const QString &reason)
    {
        return {reason.isEmpty() ? QStringLiteral("unknown error") : reason};
    }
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

    virtual bool fileExists(const QString &path) = 0;

    // The whole file, if it is a regular file of at most maxBytes bytes. Anything else is never
    // opened for reading, so a FIFO never blocks and a device is never read from.
    virtual FileRead readFile(const QString &path, qsizetype maxBytes) = 0;

    // Replaces the whole file with exactly these bytes, on disk before it returns (the file and
    // its folder are synced), or leaves it exactly as it was and says why. A file created here
    // is readable and writable by its owner only; an existing file keeps its permissions. A path
    // that is not a regular file (a folder, FIFO or device, or a link to one) is never replaced.
    virtual WriteOutcome replaceFile(const QString &path, const QByteArray &bytes) = 0;

    // Makes `to` a byte-for-byte copy of `from` (a regular file of at most maxBytes bytes), with
    // the same guarantees as replaceFile.
    virtual WriteOutcome copyFile(const QString &from, const QString &to, qsizetype maxBytes) = 0;
};

} // namespace ostrane
