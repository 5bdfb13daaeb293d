#include "runtime/qt_services.h"

#include "runtime/file_replacement.h"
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
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrane {

namespace {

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

// The operating system's words for an error number, such as "No space left on device", in
// English like every message of Ostrane, whatever the locale.
QString systemError(int error)
{
    const char *words = ::strerrordesc_np(error);
    return words ? QString::fromUtf8(words) : QtServices::tr("error %1").arg(error);
}

// Whether `now` is the file `then` was (not another put in its place), not written since.
bool sameFileUnchanged(const struct stat &then, const struct stat &now)
{
    const auto same = [](const timespec &a, const timespec &b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           same(now.st_mtim, then.st_mtim) && same(now.st_ctim, then.st_ctim);
}

// Makes the whole pages of a buffer resident in one request, before a large file is read into
// it: filling them one page fault at a time costs the read about a third of its time. Where the
// system cannot, the read takes its page faults as they come.
void makeResident(QByteArray &buffer)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = (std::uintptr_t(buffer.data()) + page - 1) & ~(page - 1);
    const auto last = (std::uintptr_t(buffer.data()) + std::uintptr_t(buffer.size())) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(buffer);
#endif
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

// Whether a name held as bytes comes back the same through a QString: any name in UTF-8 does.
bool representable(const QByteArray &native)
{
    return QFile::encodeName(QFile::decodeName(native)) == native;
}

// An absolute folder named by an environment variable, as bytes; empty when it is not set to one.
QByteArray absoluteFolderFrom(const char *variable)
{
    const QByteArray value = qgetenv(variable);
    return value.startsWith('/') ? value : QByteArray();
}

// Makes the folder and any missing folder above it, owner-only.
bool makeFolders(const QByteArray &folder)
{
    qsizetype slash = 0;
    do {
        slash = folder.indexOf('/', slash + 1);
        const QByteArray part = slash == -1 ? folder : folder.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    } while (slash != -1);
    return true;
}

} // namespace

QtServices::QtServices(QString programFolder) : programFolder_(std::move(programFolder))
{
    if (!programFolder_.isEmpty())
        return;
    // The folder that holds the program, as the file system names it, whatever its bytes.
    char target[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", target, PATH_MAX);
    if (length <= 0)
        return; // programFolder() stays empty: the window says so and ends
    QByteArray program(target, length);
    program.truncate(qMax(qsizetype(1), program.lastIndexOf('/')));
    programFolder_ = pathFor(program);
}

QtServices::~QtServices()
{
    syncAppends();
    for (const int fd : std::as_const(openFolders_))
        ::close(fd);
}

// A path that reaches the folder whatever bytes name it: the name itself when a QString holds it
// (every UTF-8 name), otherwise the folder opened once and reached through /proc/self/fd. Empty
// when it cannot be opened.
QString QtServices::pathFor(const QByteArray &folder) const
{
    if (representable(folder))
        return QFile::decodeName(folder);
    int fd = openFolders_.value(folder, -1);
    if (fd < 0) {
        fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && makeFolders(folder))
            fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return QString();
        openFolders_.insert(folder, fd);
    }
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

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
    // $XDG_CONFIG_HOME, or ~/.config; nowhere when neither names a full path, rather than a
    // folder the user never pointed at.
    QByteArray folder = absoluteFolderFrom("XDG_CONFIG_HOME");
    if (folder.isEmpty()) {
        folder = absoluteFolderFrom("HOME");
        if (folder.isEmpty())
            return QString();
        folder += "/.config";
    }
    const QString reached = pathFor(folder);
    return reached.isEmpty() ? QString() : reached + QLatin1Char('/') + key.application + QStringLiteral(".ini");
}

SettingRead QtServices::readSetting(const SettingKey &key, const QString &defaultValue)
{
    const QString path = settingsLocation(key);
    if (path.isEmpty())
        return {{}, noSettingsFolder()};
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
    if (path.isEmpty())
        return WriteOutcome::failed(noSettingsFolder());
    // Every other line of the file is kept, so it must be read whole first.
    const FileRead current = readFile(path, kMaxSettingsBytes);
    if (!current.read() && current.status != FileRead::Status::Missing)
        return WriteOutcome::failed(current.reason);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return WriteOutcome::failed(tr("the folder \"%1\" could not be made").arg(folder));
    const QByteArray updated = iniWithValue(current.bytes, key.section, key.key, value);
    // A file that holds the value already, safely on disk, is left as it is: nothing to write,
    // nothing to fail. After a save that was not proven, it is written and synced again.
    if (current.read() && updated == current.bytes && !unproven_.contains(path))
        return WriteOutcome::success();
    return replaceFile(path, updated);
}

QString QtServices::noSettingsFolder()
{
    return tr("there is no folder for settings: neither XDG_CONFIG_HOME nor HOME names a full path");
}

QString QtServices::programFolder() const
{
    return programFolder_;
}

// Takes the lock file at `path`, or says who holds it. The lock, when taken, comes back with the
// answer, and with the file `thenRead` names as it was read (and walked) after it.
QtServices::TakenLock QtServices::takeFolderLock(const QString &path, const ReadAfterLock &thenRead)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Only a lock whose process has gone is stale, however long the copy that holds it has run.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        TakenLock taken{std::move(lock), FolderLock{FolderLock::State::Taken, {}}, std::nullopt};
        if (!thenRead.path.isEmpty()) {
            ReadAhead &ahead = taken.readAhead.emplace();
            ahead.path = thenRead.path;
            ahead.maxBytes = thenRead.maxBytes;
            ahead.file = readFileAt(thenRead.path, thenRead.maxBytes, &ahead.seen);
            if (ahead.file.read() && thenRead.walk)
                thenRead.walk(ahead.file.bytes);
        }
        return taken;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->getLockInfo(&pid, &host, &application))
            return {nullptr, FolderLock{FolderLock::State::HeldByAnother, tr("process %1 on %2").arg(pid).arg(host)},
                    std::nullopt};
        return {nullptr, FolderLock{FolderLock::State::HeldByAnother, tr("see \"%1\"").arg(path)}, std::nullopt};
    }
    return {nullptr, FolderLock{FolderLock::State::Unavailable, tr("the lock file \"%1\" could not be made").arg(path)},
            std::nullopt};
}

// Qt syncs a lock file to disk as it takes it, which can take a while: the lock is taken on a
// thread of its own, while the window builds its controls, and the list file is read there too.
void QtServices::beginLockingProgramFolder(const ReadAfterLock &thenRead)
{
    if (folderLock_ || folderLocking_.valid())
        return;
    const QString path = programFolder() + QLatin1Char('/') + kLockFileName;
    try {
        folderLocking_ = std::async(std::launch::async, takeFolderLock, path, thenRead);
    } catch (const std::system_error &) {
        // No thread to spare: the lock is taken when it is asked for, and nothing is read ahead.
        folderLocking_ = std::async(std::launch::deferred, takeFolderLock, path, ReadAfterLock());
    }
}

FolderLock QtServices::lockProgramFolder()
{
    if (folderLock_)
        return {FolderLock::State::Taken, {}};
    beginLockingProgramFolder(ReadAfterLock());
    TakenLock taken = folderLocking_.get();
    folderLock_ = std::move(taken.lock);
    readAhead_ = std::move(taken.readAhead);
    return taken.answer;
}

bool QtServices::fileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

FileRead QtServices::readFile(const QString &path, qsizetype maxBytes)
{
    if (readAhead_ && readAhead_->path == path && readAhead_->maxBytes == maxBytes) {
        ReadAhead ahead = std::move(*readAhead_);
        readAhead_.reset();
        struct stat now {};
        if (ahead.file.read() && ::stat(QFile::encodeName(path).constData(), &now) == 0 &&
            sameFileUnchanged(ahead.seen, now))
            return std::move(ahead.file);
    }
    return readFileAt(path, maxBytes, nullptr);
}

// Reads the file as readFile does; `seen`, when given, gets what the file was as it was read.
FileRead QtServices::readFileAt(const QString &path, qsizetype maxBytes, struct stat *seen)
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
    makeResident(bytes);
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
    if (seen)
        *seen = info;
    return {FileRead::Status::Read, bytes, {}};
}

namespace {

// The folder of a path, opened to work in, and the file's name in it, as the bytes the file
// system holds.
struct FolderAndName {
    int folder = -1;
    std::string name;
    int error = 0;
    QString shownFolder; // for messages

    explicit FolderAndName(const QByteArray &native)
    {
        const qsizetype slash = native.lastIndexOf('/');
        const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
        name = native.sliced(slash + 1).toStdString();
        folder = ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            error = errno;
        shownFolder = QFile::decodeName(folderPath);
    }

    // A file beside the one replaced, for messages.
    QString beside(const std::string &other) const
    {
        return shownFolder + QLatin1Char('/') + QFile::decodeName(QByteArray::fromStdString(other));
    }
    ~FolderAndName()
    {
        if (folder >= 0)
            ::close(folder);
    }
    FolderAndName(const FolderAndName &) = delete;
    FolderAndName &operator=(const FolderAndName &) = delete;
};

} // namespace

WriteOutcome QtServices::replaceFile(const QString &path, const QByteArray &bytes, const ExpectedFile &expected)
{
    // A link is followed: the file it leads to is replaced, in its own folder.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return WriteOutcome::failed(tr("%1, so it is left as it is").arg(notAFile(info.st_mode)));
    char *resolved = ::realpath(native.constData(), nullptr);
    const QByteArray real = resolved ? QByteArray(resolved) : native;
    std::free(resolved);
    const FolderAndName target(real);
    if (target.folder < 0)
        return WriteOutcome::failed(tr("its folder could not be opened: %1").arg(systemError(target.error)));
    const Expected wanted = expected.kind == ExpectedFile::Kind::Absent ? Expected::absent()
                            : expected.kind == ExpectedFile::Kind::Bytes
                                ? Expected::content(std::as_bytes(
                                      std::span(expected.bytes.constData(), std::size_t(expected.bytes.size()))))
                                : Expected::anything();
    const ReplaceFault fault = [this, &path](ReplaceStep step, int piece) -> std::string {
        const WriteStep asked = step == ReplaceStep::Create  ? WriteStep::Open
                                : step == ReplaceStep::Write ? WriteStep::Write
                                                             : WriteStep::Commit;
        return injectedFault(path, asked, piece).toStdString();
    };
    const ReplaceResult done =
        replaceFileContent(target.folder, target.name,
                           std::as_bytes(std::span(bytes.constData(), std::size_t(bytes.size()))), wanted, fault);

    WriteOutcome outcome;
    if (done.displacedKeptAs)
        outcome.keptAs = target.beside(*done.displacedKeptAs);
    for (const std::string &lost : done.notKept)
        outcome.notes.append(QString::fromStdString(lost));
    if (done.durable()) {
        unproven_.remove(path);
        return outcome;
    }
    if (done.written) {
        unproven_.insert(path);
        outcome.inPlace = true;
        outcome.failure = tr("the new file is in place, but its folder could not be synced to disk (%1), so it may "
                             "not survive a power cut")
                              .arg(systemError(done.error));
        return outcome;
    }
    if (done.failedStep == "stat" && (done.error == EISDIR || done.error == ELOOP))
        outcome.failure = tr("it is not a regular file, so it is left as it is");
    else if (done.error == 0)
        outcome.failure = QString::fromStdString(done.description); // a test's injected reason
    else if (done.failedStep == "fdatasync" || done.failedStep == "fsync")
        outcome.failure = tr("it could not be written to disk: %1").arg(systemError(done.error));
    else
        outcome.failure = systemError(done.error);
    return outcome;
}

InterruptedSaves QtServices::recoverInterruptedSaves(const QString &path)
{
    InterruptedSaves found;
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return found;
    const FolderAndName target(QFile::encodeName(path));
    if (target.folder < 0)
        return found;
    const LeftoverReport report = recoverLeftovers(target.folder, target.name);
    for (const std::string &name : report.putBack)
        found.putBack.append(target.beside(name));
    for (const std::string &name : report.kept)
        found.kept.append(target.beside(name));
    for (const std::string &why : report.failures)
        found.failures.append(QString::fromStdString(why));
    return found;
}

WriteOutcome QtServices::copyFile(const QString &from, const QString &to, qsizetype maxBytes,
                                  const ExpectedFile &expected)
{
    if (const QString fault = injectedFault(to, WriteStep::ReadSource, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    const FileRead source = readFile(from, maxBytes);
    if (source.status == FileRead::Status::Missing)
        return WriteOutcome::failed(tr("there is no file \"%1\"").arg(from));
    if (!source.read())
        return WriteOutcome::failed(tr("\"%1\" could not be read: %2").arg(from, source.reason));
    return replaceFile(to, source.bytes, expected);
}

namespace {

// Syncs the folder that holds `native`, so that a name made or removed in it survives a power
// cut; the errno when that failed, 0 when it worked or the file system cannot sync a folder.
int syncFolderOf(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

WriteOutcome QtServices::appendToFile(const QString &path, const QByteArray &bytes, AppendTo to, SyncWhen when)
{
    if (const QString failed = failedSyncs_.take(path); !failed.isEmpty())
        return WriteOutcome::failed(failed);
    if (const QString fault = injectedFault(path, WriteStep::Write, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    const QByteArray native = QFile::encodeName(path);
    const int flags =
        O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (to == AppendTo::NewFile ? O_CREAT | O_EXCL : 0);
    const int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            return WriteOutcome::failed(tr("it is a link, so it is left as it is"));
        return WriteOutcome::failed(systemError(errno));
    }
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return WriteOutcome::failed(systemError(errno));
    if (!S_ISREG(info.st_mode))
        return WriteOutcome::failed(tr("%1, so it is left as it is").arg(notAFile(info.st_mode)));
    // Whatever part of the bytes went in before a failure is taken out again: a half-written
    // piece would hide everything appended after it from the reader.
    const auto undo = [&](int error) {
        if (to == AppendTo::NewFile)
            ::unlink(native.constData());
        else if (::ftruncate(fd, info.st_size) != 0) {
            // The reader stops at the damage; the caller writes the whole file anew.
        }
        return WriteOutcome::failed(systemError(error));
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return undo(wrote < 0 ? errno : ENOSPC);
        done += wrote;
    }
    const bool newFile = to == AppendTo::NewFile;
    if (when == SyncWhen::Now) {
        if (::fdatasync(fd) != 0)
            return WriteOutcome::failed(tr("it could not be written to disk: %1").arg(systemError(errno)));
        if (const int error = newFile || unsyncedAppends_.value(path) ? syncFolderOf(native) : 0; error != 0)
            return WriteOutcome::failed(tr("its folder could not be synced to disk: %1").arg(systemError(error)));
        unsyncedAppends_.remove(path);
        return WriteOutcome::success();
    }
    unsyncedAppends_[path] = unsyncedAppends_.value(path) || newFile;
    if (!syncTimer_) {
        syncTimer_ = std::make_unique<QTimer>();
        syncTimer_->setSingleShot(true);
        QObject::connect(syncTimer_.get(), &QTimer::timeout, [this] { syncAppends(); });
    }
    if (!syncTimer_->isActive())
        syncTimer_->start(500);
    return WriteOutcome::success();
}

void QtServices::syncAppends()
{
    if (syncTimer_)
        syncTimer_->stop();
    const QHash<QString, bool> unsynced = std::exchange(unsyncedAppends_, {});
    for (auto it = unsynced.begin(); it != unsynced.end(); ++it) {
        const QByteArray native = QFile::encodeName(it.key());
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue; // removed since: nothing of it is left to sync
        const int error = ::fdatasync(fd) == 0 ? 0 : errno;
        ::close(fd);
        const int folderError = error == 0 && it.value() ? syncFolderOf(native) : 0;
        if (error != 0)
            failedSyncs_.insert(it.key(), tr("it could not be written to disk: %1").arg(systemError(error)));
        else if (folderError != 0)
            failedSyncs_.insert(it.key(),
                                tr("its folder could not be synced to disk: %1").arg(systemError(folderError)));
    }
}

WriteOutcome QtServices::removeFile(const QString &path)
{
    unsyncedAppends_.remove(path);
    failedSyncs_.remove(path);
    if (const QString fault = injectedFault(path, WriteStep::Commit, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    const QByteArray native = QFile::encodeName(path);
    if (::unlink(native.constData()) != 0) {
        if (errno == ENOENT)
            return WriteOutcome::success();
        return WriteOutcome::failed(systemError(errno));
    }
    if (const int error = syncFolderOf(native); error != 0) {
        WriteOutcome outcome = WriteOutcome::failed(
            tr("it was removed, but its folder could not be synced to disk: %1").arg(systemError(error)));
        outcome.inPlace = true;
        return outcome;
    }
    return WriteOutcome::success();
}

WriteOutcome QtServices::keepAside(const QString &path, const QString &suffix)
{
    unsyncedAppends_.remove(path);
    failedSyncs_.remove(path);
    if (const QString fault = injectedFault(path, WriteStep::Commit, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    const FolderAndName target(QFile::encodeName(path));
    if (target.folder < 0)
        return WriteOutcome::failed(tr("its folder could not be opened: %1").arg(systemError(target.error)));
    const std::optional<std::string> kept =
        keepUnderFreeName(target.folder, target.name, target.name, QFile::encodeName(suffix).toStdString());
    if (!kept)
        return WriteOutcome::failed(systemError(errno));
    WriteOutcome outcome;
    outcome.keptAs = target.beside(*kept);
    if (::fsync(target.folder) != 0 && errno != EINVAL) {
        outcome.failure = tr("its folder could not be synced to disk: %1").arg(systemError(errno));
        outcome.inPlace = true;
    }
    return outcome;
}

} // namespace ostrane
