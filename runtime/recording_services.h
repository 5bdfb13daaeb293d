#pragma once

#include "runtime/services.h"

#include <QHash>
#include <QList>
#include <QMap>

#include <functional>

namespace ostrane {

// Services kept in memory, for tests: files live in a map, message boxes are recorded instead of
// shown, and any file or setting can be made to fail with a given reason.
class RecordingServices final : public Services {
public:
    static inline const QString kFolder = QStringLiteral("/ostrane-test");

    QList<Message> messages;
    // Each failed save at close is asked about here and answered by onSaveFailure (closing
    // without saving when it is not set).
    QStringList saveFailureQuestions;
    std::function<SaveFailureChoice(const QString &text)> onSaveFailure;
    QString clipboard;
    int clipboardWrites = 0;
    QList<QUrl> openedUrls;
    bool urlsOpen = true;             // whether openUrl finds a handler
    QHash<QString, QString> settings; // "application/section/key" -> value
    QMap<QString, QByteArray> files;  // full path -> bytes

    // Reads, writes and copies of these paths fail with the given reason; a write or copy leaves
    // the target as it was. Copies fail too when their source is listed under failingReads.
    QHash<QString, QString> failingReads;
    QHash<QString, QString> failingWrites;
    QString failingSettingWrite;      // non-empty: writeSetting fails with this reason
    QString failingSettingRead;       // non-empty: readSetting fails with this reason
    QHash<QString, QString> notFiles; // paths that are a FIFO or a device: path -> what it is
    FolderLock folderLock;            // what lockProgramFolder answers
    // Writes of these paths put the bytes in place but fail to prove them on disk, with this reason.
    QHash<QString, QString> unprovenWrites;
    // What recoverInterruptedSaves reports for a path.
    QHash<QString, InterruptedSaves> interruptedSaves;

    QList<QString> writeLog; // every successful replace or copy target, in order
    struct Append {
        QString path;
        qsizetype bytes = 0;
        SyncWhen when = SyncWhen::WithinASecond;
    };
    QList<Append> appendLog;  // every successful append, in order
    QList<QString> removeLog; // every file removed, in order
    QList<QString> readLog;   // every file read and setting read (by settingName), in order

    static QString path(const QString &name) { return kFolder + QLatin1Char('/') + name; }
    static QString settingName(const SettingKey &key);

    void showMessage(const Message &message) override;
    SaveFailureChoice askAfterFailedSave(const QString &text) override;
    void setSecretClipboardText(const QString &text) override;
    bool openUrl(const QUrl &url) override;
    SettingRead readSetting(const SettingKey &key, const QString &defaultValue) override;
    WriteOutcome writeSetting(const SettingKey &key, const QString &value) override;
    QString settingsLocation(const SettingKey &key) const override;
    QString programFolder() const override;
    FolderLock lockProgramFolder() override;
    bool fileExists(const QString &path) override;
    FileRead readFile(const QString &path, qsizetype maxBytes) override;
    using Services::replaceFile;
    WriteOutcome replaceFile(const QString &path, const QByteArray &bytes, const ExpectedFile &expected) override;
    InterruptedSaves recoverInterruptedSaves(const QString &path) override;
    using Services::copyFile;
    WriteOutcome copyFile(const QString &from, const QString &to, qsizetype maxBytes,
                          const ExpectedFile &expected) override;
    WriteOutcome appendToFile(const QString &path, const QByteArray &bytes, AppendTo to, SyncWhen when) override;
    WriteOutcome removeFile(const QString &path) override;
    WriteOutcome keepAside(const QString &path, const QString &suffix) override;
};

} // namespace ostrane
