#include "runtime/qt_services.h"

#include "runtime/ini_setting.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrane {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QMessageBox::Icon iconFor(Message::Style style)
{
    switch (style) {
    case Message::Style::Critical:
        return QMessageBox::Critical;
    case Message::Style::Exclamation:
        return QMessageBox::Warning;
    case Message::Style::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The operating system's words for an error number, such as "No space left on device".
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QtServices::tr("a folder");
    if (S_ISFIFO(mode))
        return QtServices::tr("a FIFO (named pipe)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QtServices::tr("a device");
    if (S_ISSOCK(mode))
        return QtServices::tr("a socket");
    return QtServices::tr("a special file");
}

QString notAFile(mode_t mode)
{
    return QtServices::tr("it is %1, not a regular file").arg(kindOf(mode));
}

QString tooLarge(qsizetype maxBytes)
{
    return QtServices::tr("it is larger than %1 MiB, the most Ostrane reads of it").arg(maxBytes / (1024 * 1024));
}

// Syncs the folder that holds a file, so that a rename into it survives a power cut.
QString syncFolderOf(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QByteArray folder = QFile::encodeName(QFileInfo(canonical.isEmpty() ? path : canonical).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; they say so with EINVAL.
    return synced == 0 || error == EINVAL ? QString() : systemError(error);
}

} // namespace

QtServices::QtServices(QString programFolder) : programFolder_(std::move(programFolder)) {}

QtServices::~QtServices() = default;

QString QtServices::injectedFault(const QString &path, WriteStep step, int index) const
{
    return faultHook_ ? faultHook_(path, step, index) : QString();
}

void QtServices::showMessage(const Message &message)
{
    QMessageBox box(iconFor(message.style), message.title, message.text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

SaveFailureChoice QtServices::askAfterFailedSave(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error!"), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton *again = box.addButton(tr("&Try Again"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(tr("Close &Without Saving"), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(again);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == again)
        return SaveFailureChoice::TryAgain;
    if (box.clickedButton() == discard)
        return SaveFailureChoice::CloseWithoutSaving;
    return SaveFailureChoice::KeepOpen;
}

void QtServices::setSecretClipboardText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);
}

bool QtServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString QtServices::settingsLocation(const SettingKey &key) const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           key.application + QStringLiteral(".ini");
}

SettingRead QtServices::readSetting(const SettingKey &key, const QString &defaultValue)
{
    const QString path = settingsLocation(key);
    // Checked first, so that QSettings never opens a FIFO or a device, and a file it cannot read
    // is never taken for one that holds no value.
    const FileRead file = readFile(path, kMaxSettingsBytes);
    if (file.status == FileRead::Status::Missing)
        return {defaultValue, {}};
    if (!file.read())
        return {{}, file.reason};
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(key.section);
    const QString value = settings.value(key.key, defaultValue).toString();
    if (settings.status() != QSettings::NoError)
        return {{}, tr("it is not a settings file that can be read")};
    return {value, {}};
}

WriteOutcome QtServices::writeSetting(const SettingKey &key, const QString &value)
{
    const QString path = settingsLocation(key);
    // Every other line of the file is kept, so it must be read whole first.
    const FileRead current = readFile(path, kMaxSettingsBytes);
    if (!current.read() && current.status != FileRead::Status::Missing)
        return WriteOutcome::failed(current.reason);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return WriteOutcome::failed(tr("the folder \"%1\" could not be made").arg(folder));
    const QByteArray updated = iniWithValue(current.bytes, key.section, key.key, value);
    // A file that holds the value already is left as it is: nothing to write, nothing to fail.
    if (current.read() && updated == current.bytes)
        return WriteOutcome::success();
    return replaceFile(path, updated);
}

QString QtServices::programFolder() const
{
    return programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
}

FolderLock QtServices::lockProgramFolder()
{
    const QString path = programFolder() + QLatin1Char('/') + kLockFileName;
    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process has gone is stale, however long the copy that holds it has run.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        folderLock_ = std::move(lock);
        return {FolderLock::State::Taken, {}};
    }
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->getLockInfo(&pid, &host, &application))
            return {FolderLock::State::HeldByAnother, tr("process %1 on %2").arg(pid).arg(host)};
        return {FolderLock::State::HeldByAnother, tr("see \"%1\"").arg(path)};
    }
    return {FolderLock::State::Unavailable, tr("the lock file \"%1\" could not be made").arg(path)};
}

bool QtServices::fileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

FileRead QtServices::readFile(const QString &path, qsizetype maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno == ENOENT)
            return {FileRead::Status::Missing, {}, {}};
        return {FileRead::Status::Failed, {}, systemError(errno)};
    }
    if (!S_ISREG(info.st_mode))
        return {FileRead::Status::NotAFile, {}, notAFile(info.st_mode)};
    if (info.st_size > maxBytes)
        return {FileRead::Status::TooLarge, {}, tooLarge(maxBytes)};

    // O_NONBLOCK: should the path have become a FIFO since, opening it does not wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {FileRead::Status::Missing, {}, {}};
        return {FileRead::Status::Failed, {}, systemError(errno)};
    }
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0)
        return {FileRead::Status::Failed, {}, systemError(errno)};
    if (!S_ISREG(info.st_mode))
        return {FileRead::Status::NotAFile, {}, notAFile(info.st_mode)};

    // One byte past the limit tells a file that grew beyond it while being read.
    QByteArray bytes(qMin(qsizetype(info.st_size), maxBytes) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxBytes)
                return {FileRead::Status::TooLarge, {}, tooLarge(maxBytes)};
            bytes.resize(qMin(2 * total, maxBytes + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, std::size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {FileRead::Status::Failed, {}, systemError(errno)};
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    return {FileRead::Status::Read, bytes, {}};
}

WriteOutcome QtServices::replaceFile(const QString &path, const QByteArray &bytes)
{
    struct stat info {};
    const bool existed = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    if (existed && !S_ISREG(info.st_mode))
        return WriteOutcome::failed(tr("%1, so it is left as it is").arg(notAFile(info.st_mode)));
    if (const QString fault = injectedFault(path, WriteStep::Open, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    QSaveFile file(path);
    // Unbuffered: every write reaches the file system at once, and its failure is seen here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WriteOutcome::failed(file.errorString());
    // Whatever goes wrong from here, cancelling leaves the old file untouched.
    const auto fail = [&file](const QString &reason) {
        file.cancelWriting();
        return WriteOutcome::failed(reason);
    };
    if (!existed && !file.setPermissions(kOwnerOnly))
        return fail(file.errorString());
    int piece = 0;
    for (qsizetype offset = 0; offset < bytes.size(); offset += kWriteChunk, ++piece) {
        if (const QString fault = injectedFault(path, WriteStep::Write, piece); !fault.isEmpty())
            return fail(fault);
        QByteArrayView chunk = QByteArrayView(bytes).sliced(offset, qMin(kWriteChunk, bytes.size() - offset));
        // A short write is followed by another for the rest, which fails with the reason.
        while (!chunk.isEmpty()) {
            const qint64 written = file.write(chunk.data(), chunk.size());
            if (written <= 0)
                return fail(file.errorString());
            chunk = chunk.sliced(written);
        }
    }
    if (const QString fault = injectedFault(path, WriteStep::Commit, 0); !fault.isEmpty())
        return fail(fault);
    // QSaveFile::commit() does not report a failed flush or sync of the new file, so both are
    // done and checked here before it renames the file into place.
    if (!file.flush())
        return fail(file.errorString());
    if (::fdatasync(file.handle()) != 0)
        return fail(tr("it could not be written to disk: %1").arg(systemError(errno)));
    if (!file.commit())
        return WriteOutcome::failed(file.errorString());
    if (const QString why = syncFolderOf(path); !why.isEmpty())
        return WriteOutcome::failed(
            tr("the new file is in place, but its folder could not be synced to disk: %1").arg(why));
    return WriteOutcome::success();
}

WriteOutcome QtServices::copyFile(const QString &from, const QString &to, qsizetype maxBytes)
{
    if (const QString fault = injectedFault(to, WriteStep::ReadSource, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    const FileRead source = readFile(from, maxBytes);
    if (source.status == FileRead::Status::Missing)
        return WriteOutcome::failed(tr("there is no file \"%1\"").arg(from));
    if (!source.read())
        return WriteOutcome::failed(tr("\"%1\" could not be read: %2").arg(from, source.reason));
    return replaceFile(to, source.bytes);
}

} // namespace ostrane
