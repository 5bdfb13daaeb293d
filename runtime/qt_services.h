#pragma once

#include "runtime/services.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <functional>
#include <future>
#include <memory>
#include <optional>

#include <sys/stat.h>

class QLockFile;
class QTimer;

namespace ostrane {

// The services on a real desktop: QMessageBox, QClipboard, an INI settings file in the user's
// configuration folder (read by QSettings), QLockFile, and files replaced through
// runtime/file_replacement.h with every step checked.
class QtServices final : public Services {
    Q_DECLARE_TR_FUNCTIONS(QtServices)
public:
    // The steps of replacing a file; copying reads its source first. Open makes the new file,
    // Write writes each piece of it, and Commit syncs it and swaps it in for the old one.
    enum class WriteStep { ReadSource, Open, Write, Commit };

    // Given the file being written, a step and how many of that kind came before it in the same
    // operation, says why the step fails, or gives an empty text to let it go on. Only tests set
    // one, to show that a failure at any step leaves the stored file exactly as it was.
    using FaultHook = std::function<QString(const QString &path, WriteStep step, int index)>;

    // The program folder is the folder that holds the program file; tests may name another. Empty
    // when it cannot be told (the window then says so and ends).
    explicit QtServices(QString programFolder = QString());
    ~QtServices() override;

    void setFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }

    // The settings file is never read past this size.
    static constexpr qsizetype kMaxSettingsBytes = 1024 * 1024;
    // The lock file in the program folder while a copy of the program runs there.
    static inline const QString kLockFileName = QStringLiteral("Ostrane.dat.lock");

    void showMessage(const Message &message) override;
    SaveFailureChoice askAfterFailedSave(const QString &text) override;
    void setSecretClipboardText(const QString &text) override;
    bool openUrl(const QUrl &url) override;
    SettingRead readSetting(const SettingKey &key, const QString &defaultValue) override;
    WriteOutcome writeSetting(const SettingKey &key, const QString &value) override;
    QString settingsLocation(const SettingKey &key) const override;
    QString programFolder() const override;
    FolderLock lockProgramFolder() override;
    void beginLockingProgramFolder(const ReadAfterLock &thenRead) override;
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

    // Syncs every append still waiting for its timer.
    void syncAppends();

private:
    QString injectedFault(const QString &path, WriteStep step, int index) const;
    QString pathFor(const QByteArray &folder) const;
    static QString noSettingsFolder();

    QString programFolder_;
    FaultHook faultHook_;
    std::unique_ptr<QLockFile> folderLock_;
    // A file read ahead, and what it was when read: its next readFile is answered from it while
    // the file is still that one, unchanged.
    struct ReadAhead {
        QString path;
        qsizetype maxBytes = 0;
        FileRead file;
        struct stat seen {};
    };
    static FileRead readFileAt(const QString &path, qsizetype maxBytes, struct stat *seen);
    std::optional<ReadAhead> readAhead_;
    // The program folder's lock as a thread takes it: the lock when taken, the answer, and the
    // file read once it was taken.
    struct TakenLock {
        std::unique_ptr<QLockFile> lock;
        FolderLock answer;
        std::optional<ReadAhead> readAhead;
    };
    static TakenLock takeFolderLock(const QString &path, const ReadAfterLock &thenRead);
    std::future<TakenLock> folderLocking_;
    // Files whose last replacement is in place but not proven on disk: written again even when
    // they hold the bytes already.
    QSet<QString> unproven_;
    // Appended files not yet synced: path -> whether its folder needs a sync too (a new file).
    QHash<QString, bool> unsyncedAppends_;
    std::unique_ptr<QTimer> syncTimer_;
    // Syncs that failed after their append returned: path -> why, told at the next call for it.
    QHash<QString, QString> failedSyncs_;
    // Folders whose names a QString cannot hold, opened once: bytes -> file descriptor.
    mutable QHash<QByteArray, int> openFolders_;
};

} // namespace ostrane
