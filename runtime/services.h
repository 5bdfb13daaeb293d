#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// What the window needs from the platform: message boxes, the clipboard, the one setting, the
// program folder and whole-file reads and atomic writes. Handlers reach the platform only through
// this interface, so tests can drive the window with a recording stand-in.
namespace ostrane {

struct Message {
    // The values are the style numbers the design gives each icon.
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
    enum class Status { Read, Missing, Failed };
    Status status = Status::Missing;
    QByteArray bytes;
    QString reason; // why a read failed, in words for the user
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

    // Puts the text on the clipboard, marked as a secret for clipboard managers.
    virtual void setSecretClipboardText(const QString &text) = 0;

    // Opens the address with the desktop's handler for it (a mailto link with the mail program);
    // false when no handler could be started.
    virtual bool openUrl(const QUrl &url) = 0;

    virtual QString readSetting(const SettingKey &key, const QString &defaultValue) = 0;
    virtual WriteOutcome writeSetting(const SettingKey &key, const QString &value) = 0;
    // Where the settings live, for messages.
    virtual QString settingsLocation(const SettingKey &key) const = 0;

    // The folder that holds the program file, whatever the current folder.
    virtual QString programFolder() const = 0;

    virtual bool fileExists(const QString &path) = 0;
    virtual FileRead readFile(const QString &path) = 0;

    // Replaces the whole file, or leaves it exactly as it was. A file created here is readable
    // and writable by its owner only; an existing file keeps its permissions.
    virtual WriteOutcome replaceFile(const QString &path, const QByteArray &bytes) = 0;

    // Makes `to` a byte-for-byte copy of `from`, with the same guarantees as replaceFile.
    virtual WriteOutcome copyFile(const QString &from, const QString &to) = 0;
};

} // namespace ostrane
