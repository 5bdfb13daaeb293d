/*
 * Services for tests that want real files but no dialogs. Every file call goes to a QtServices
 * rooted at the test's folder, which also gives programFolder. Messages and the failed-save
 * question are appended to a list, settings live in a hash, the clipboard and URLs do nothing, and
 * lockProgramFolder returns a default FolderLock without touching the folder.
 */
#pragma once

#include "runtime/qt_services.h"

#include <QHash>
#include <QList>

// Real files in a folder of the test's choosing, through the Qt services; message boxes are
// recorded instead of shown, and the setting is kept in memory.
class FileBackedServices final : public ostrane::Services {
public:
    explicit FileBackedServices(const QString &folder) : files(folder) {}

    ostrane::QtServices files;
    // Every message shown or asked, in order, for tests to check what a user would have seen.
    QList<ostrane::Message> messages;
    // Starts empty, so readSetting gives the caller's default until writeSetting stores a key.
    QHash<QString, QString> settings;

    void showMessage(const ostrane::Message &message) override { messages.append(message); }
    ostrane::SaveFailureChoice askAfterFailedSave(const QString &text) override
    {
        // A failed save is recorded as a critical "Error!" message and always answered with
        // closing without saving, so the caller goes on as if the user chose that.
        messages.append(ostrane::Message::critical(QStringLiteral("Error!"), text));
        return ostrane::SaveFailureChoice::CloseWithoutSaving;
    }
    void setSecretClipboardText(const QString &) override {}
    // Opening a URL always reports failure.
    bool openUrl(const QUrl &) override { return false; }
    ostrane::SettingRead readSetting(const ostrane::SettingKey &key, const QString &defaultValue) override
    {
        return {settings.value(key.key, defaultValue), {}};
    }
    ostrane::WriteOutcome writeSetting(const ostrane::SettingKey &key, const QString &value) override
    {
        settings.insert(key.key, value);
        return ostrane::WriteOutcome::success();
    }
    QString settingsLocation(const ostrane::SettingKey &) const override { return QStringLiteral("(memory)"); }
    QString programFolder() const override { return files.programFolder(); }
    // A default-built FolderLock; no lock is taken on the folder.
    ostrane::FolderLock lockProgramFolder() override { return {}; }
    bool fileExists(const QString &path) override { return files.fileExists(path); }
    ostrane::FileRead readFile(const QString &path, qsizetype maxBytes) override
    {
        return files.readFile(path, maxBytes);
    }
    using ostrane::Services::replaceFile;
    ostrane::WriteOutcome replaceFile(const QString &path, const QByteArray &bytes,
                                      const ostrane::ExpectedFile &expected) override
    {
        return files.replaceFile(path, bytes, expected);
    }
    ostrane::InterruptedSaves recoverInterruptedSaves(const QString &path) override
    {
        return files.recoverInterruptedSaves(path);
    }
    using ostrane::Services::copyFile;
    ostrane::WriteOutcome copyFile(const QString &from, const QString &to, qsizetype maxBytes,
                                   const ostrane::ExpectedFile &expected) override
    {
        return files.copyFile(from, to, maxBytes, expected);
    }
    ostrane::WriteOutcome appendToFile(const QString &path, const QByteArray &bytes, ostrane::AppendTo to,
                                       ostrane::SyncWhen when) override
    {
        return files.appendToFile(path, bytes, to, when);
    }
    ostrane::WriteOutcome removeFile(const QString &path) override { return files.removeFile(path); }
    ostrane::WriteOutcome keepAside(const QString &path, const QString &suffix) override
    {
        return files.keepAside(path, suffix);
    }
};
