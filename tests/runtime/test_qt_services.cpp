/*
 * Tests QtServices against real files in temporary folders: replacing, reading, copying, appending
 * to and setting aside files, INI settings, a lock on a program folder, the clipboard and dialogs.
 * SmallDisk mounts a small tmpfs and fills it to the last byte, so that writes fail for lack of
 * space. makeNonFile puts a FIFO, a folder or a link to a device node where a regular file is
 * expected. initTestCase points XDG_CONFIG_HOME at a temporary folder and sets umask 022 before
 * the tests run, so any owner-only permissions must come from the services and not from the mask.
 */
#include "runtime/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace ostrane;

namespace {

// Mode 0600, which every file the services create is expected to have.
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Mode 0644, used to check that replacing a file keeps a wider mode it already had.
constexpr auto kWorldReadable = kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Unix permission bits only; Qt adds the "user" flags of the process on top.
QFileDevice::Permissions unixPermissions(const QString &path)
{
    // Masking down to the nine rwx bits drops the ReadUser-style flags, which would otherwise make
    // any comparison with kOwnerOnly fail.
    return QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // An unreadable file yields a visible marker rather than empty bytes, so a QCOMPARE against
    // expected contents shows why it failed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check here is recorded and returns from this helper only; the calling test keeps
    // running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A small tmpfs mounted for the test's life; root only.
class SmallDisk {
public:
    // `size` is a tmpfs mount option such as "size=256k". When the process is not root or the
    // folder could not be made, nothing is mounted, mounted_ stays false and callers skip.
    explicit SmallDisk(const char *size)
    {
        if (::geteuid() != 0 || !dir_.isValid())
            return;
        where_ = dir_.path().toLocal8Bit();
        // The tmpfs is mounted over the temporary folder, so filePath and path lead onto the small
        // disk.
        mounted_ = ::mount("tmpfs", where_.constData(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk()
    {
        // The body runs before dir_ is destroyed, so the tmpfs and its files are gone before
        // QTemporaryDir removes the now empty mount point.
        if (mounted_)
            ::umount(where_.constData());
    }
    bool mounted() const { return mounted_; }
    QString filePath(const QString &name) const { return dir_.filePath(name); }
    QString path() const { return dir_.path(); }

    // Fills the disk to the last byte with unbuffered writes, then frees `leave` bytes again.
    void fill(qsizetype leave = 0)
    {
        const QByteArray filler = QFile::encodeName(filePath("filler"));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        const QByteArray block(64 * 1024, 'f');
        off_t total = 0;
        // Blocks halve each round, 65536, 32768 and so on down to 1, and each size is written
        // until it no longer fits. The space left over by the larger blocks is filled by the
        // smaller ones until not even one byte fits.
        for (qsizetype piece = block.size(); piece > 0; piece /= 2) {
            ssize_t written = 0;
            while ((written = ::write(fd, block.constData(), std::size_t(piece))) > 0)
                total += written;
        }
        // Checks that the loop stopped because the disk was full and not because of some other
        // error.
        QCOMPARE(errno, ENOSPC);
        // One more byte must fail, which shows the disk is full to the last byte.
        QCOMPARE(::write(fd, "x", 1), ssize_t(-1));
        // Truncating frees the last `leave` bytes. For example, with a total of T and leave of 48
        // KiB, the filler keeps T - 49152 bytes and 48 KiB become free again.
        QVERIFY(::ftruncate(fd, total - off_t(leave)) == 0);
        ::close(fd);
    }

private:
    QTemporaryDir dir_;
    QByteArray where_;
    bool mounted_ = false;
};

// Makes `path` a FIFO, a null device node or a link to one, as `kind` says; false when this
// process may not.
bool makeNonFile(const QString &kind, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == "fifo")
        return ::mkfifo(native.constData(), 0600) == 0;
    if (kind == "folder")
        return QDir().mkdir(path);
    // For the device case, the node is made beside `path` under a ".node" suffix, and `path`
    // becomes a symlink to it.
    const QByteArray node = QFile::encodeName(path + ".node");
    if (kind == "link to a device")
        return ::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
               ::symlink(node.constData(), native.constData()) == 0;
    // Any other `kind` makes nothing.
    return false;
}

} // namespace

// Registers these types so they can be used as QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(ostrane::Message)
Q_DECLARE_METATYPE(ostrane::SaveFailureChoice)

class TestQtServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replaceCreatesPrivateFile();
    void replaceKeepsExistingPermissions();
    void replaceOverDirectoryFails();
    void replaceOnFullDiskKeepsOldFile_data();
    void replaceOnFullDiskKeepsOldFile();
    void readReportsMissingAndFailed();
    void neverReadsOrReplacesWhatIsNotAFile_data();
    void neverReadsOrReplacesWhatIsNotAFile();
    void readStopsAtTheLimit();
    void copyMakesExactCopy();
    void appendAddsAtTheEndOfAPrivateFile();
    void appendOnFullDiskLeavesTheFileAsItWas_data();
    void appendOnFullDiskLeavesTheFileAsItWas();
    void keepAsideNeverReplaces();
    void copyWithoutSourceFails();
    void settingRoundTripsInPrivateFile_data();
    void settingRoundTripsInPrivateFile();
    void settingWriteKeepsEverythingElse();
    void settingWriteFailureIsReported();
    void settingOnFullDiskKeepsOldFile();
    void unreadableSettingsAreReported();
    void secondLockOnAFolderFails_data();
    void secondLockOnAFolderFails();
    void fileReadAfterTheLockIsTheFileAsItIsNow_data();
    void fileReadAfterTheLockIsTheFileAsItIsNow();
    void clipboardHoldsSecretText();
    void messageBoxTitleIsExact_data();
    void messageBoxTitleIsExact();
    void failedSaveQuestionDefaultsToTryAgain_data();
    void failedSaveQuestionDefaultsToTryAgain();

private:
    // The config home for settings, checked at the start of settingRoundTripsInPrivateFile.
    QTemporaryDir config_;
    // A scratch folder shared by the tests that do not make their own.
    QTemporaryDir dir_;
    // One services object shared by most tests; the lock and list-read tests build their own bound
    // to a folder.
    QtServices services_;
};

void TestQtServices::initTestCase()
{
    QVERIFY(config_.isValid() && dir_.isValid());
    // Settings files then land under config_.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    ::umask(022);
}

// The file does not exist before the call, so with umask 022 a plain create would give 0644; the
// check expects 0600.
void TestQtServices::replaceCreatesPrivateFile()
{
    const QString path = dir_.filePath("new.dat");
    QVERIFY(services_.replaceFile(path, "abc\r\n").ok());
    QCOMPARE(contentsOf(path), QByteArray("abc\r\n"));
    QCOMPARE(unixPermissions(path), kOwnerOnly);
}

void TestQtServices::replaceKeepsExistingPermissions()
{
    const QString path = dir_.filePath("shared.dat");
    writeFile(path, "old");
    // A mode the file already had must survive the replace.
    QVERIFY(QFile::setPermissions(path, kWorldReadable));
    QVERIFY(services_.replaceFile(path, "new").ok());
    QCOMPARE(contentsOf(path), QByteArray("new"));
    QCOMPARE(unixPermissions(path), kWorldReadable);
}

void TestQtServices::replaceOverDirectoryFails()
{
    const QString path = dir_.filePath("folder.dat");
    QVERIFY(QDir(dir_.path()).mkdir("folder.dat"));
    const WriteOutcome outcome = services_.replaceFile(path, "x");
    QVERIFY(!outcome.ok());
    QVERIFY(!outcome.failure.isEmpty());
    // A failed replace leaves the folder where it was, still a folder.
    QVERIFY(QFileInfo(path).isDir());
}

void TestQtServices::replaceOnFullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<int>("leftFree");
    // Smaller than any write buffer: only a checked flush sees the failure.
    QTest::newRow("a few bytes, disk full to the last byte") << 60 << 32 << 0;
    // 20 KiB old, then 78,002 new bytes with 48 KiB free, so the write begins and runs out
    // partway.
    QTest::newRow("78,002 bytes, 48 KiB free") << 20 * 1024 << 78002 << 48 * 1024;
}

void TestQtServices::replaceOnFullDiskKeepsOldFile()
{
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(int, leftFree);
    SmallDisk disk("size=256k");
    if (!disk.mounted())
        QSKIP("needs root to mount a small tmpfs as a full disk");
    const QString path = disk.filePath("Ostrane.dat");
    const QByteArray old(oldSize, 'o');
    // The old file is written before the fill, so its space is already taken.
    QVERIFY(services_.replaceFile(path, old).ok());
    disk.fill(leftFree);
    const WriteOutcome outcome = services_.replaceFile(path, QByteArray(newSize, 'n'));
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.failure.contains("No space left on device"), qPrintable(outcome.failure));
    QCOMPARE(contentsOf(path), old);
    // Listing hidden files as well shows that the failed replace left no temporary file behind,
    // only the target and the filler.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"Ostrane.dat", "filler"}));
}

void TestQtServices::readReportsMissingAndFailed()
{
    QCOMPARE(services_.readFile(dir_.filePath("absent"), 100).status, FileRead::Status::Missing);
    writeFile(dir_.filePath("bytes"), QByteArray("\0\r\n\xff", 4));
    const FileRead read = services_.readFile(dir_.filePath("bytes"), 4);
    QCOMPARE(read.status, FileRead::Status::Read);
    QCOMPARE(read.bytes, QByteArray("\0\r\n\xff", 4));
    // A limit equal to the size reads the file (4 of 4 above), while a limit one byte smaller
    // gives TooLarge.
    QCOMPARE(services_.readFile(dir_.filePath("bytes"), 3).status, FileRead::Status::TooLarge);
    // Root ignores permission bits, so the permission-denied case runs only for other users.
    if (::geteuid() != 0) {
        writeFile(dir_.filePath("private"), "x");
        QVERIFY(QFile::setPermissions(dir_.filePath("private"), {}));
        const FileRead denied = services_.readFile(dir_.filePath("private"), 100);
        QCOMPARE(denied.status, FileRead::Status::Failed);
        QVERIFY2(denied.reason.contains("Permission denied"), qPrintable(denied.reason));
    }
}

void TestQtServices::neverReadsOrReplacesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    // Text the failure reason must contain for each kind.
    QTest::addColumn<QString>("said");
    QTest::newRow("folder") << "folder"
                            << "a folder";
    QTest::newRow("FIFO") << "fifo"
                          << "FIFO";
    QTest::newRow("link to a device") << "link to a device"
                                      << "a device";
}

void TestQtServices::neverReadsOrReplacesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath("Ostrane.dat");
    if (!makeNonFile(kind, path))
        QSKIP("this process may not make that kind of file here");
    const QFileInfo before(path);
    // A FIFO with no writer would block a plain open for reading: this returns at once.
    const FileRead read = services_.readFile(path, 1024);
    QCOMPARE(read.status, FileRead::Status::NotAFile);
    QVERIFY2(read.reason.contains(said), qPrintable(read.reason));
    const WriteOutcome replaced = services_.replaceFile(path, "list\r\n");
    QVERIFY(!replaced.ok());
    QVERIFY2(replaced.failure.contains(said), qPrintable(replaced.failure));
    const QFileInfo after(path);
    // The path must still not be a regular file, and it must be a link exactly when it was one
    // before, so a link was not replaced by a file.
    QCOMPARE(after.isFile(), false);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QVERIFY(!services_.copyFile(path, dir.filePath("copy"), 1024).ok());
    QVERIFY(!QFileInfo::exists(dir.filePath("copy")));
    // Neither append mode may open or create anything at that path.
    for (const AppendTo to : {AppendTo::NewFile, AppendTo::ExistingFile}) {
        const WriteOutcome appended = services_.appendToFile(path, "change", to, SyncWhen::Now);
        QVERIFY(!appended.ok());
        QCOMPARE(QFileInfo(path).isFile(), false);
    }
}

void TestQtServices::appendAddsAtTheEndOfAPrivateFile()
{
    const QString path = dir_.filePath("record");
    // With the mask at 0, a new file gets 0600 only if the services ask for that mode themselves.
    const mode_t before = ::umask(0);
    const WriteOutcome made = services_.appendToFile(path, "one", AppendTo::NewFile, SyncWhen::WithinASecond);
    ::umask(before);
    QVERIFY2(made.ok(), qPrintable(made.failure));
    QCOMPARE(unixPermissions(path), kOwnerOnly);
    // A new file is never made over one that is there.
    QVERIFY(!services_.appendToFile(path, "other", AppendTo::NewFile, SyncWhen::Now).ok());
    QVERIFY(services_.appendToFile(path, "+two", AppendTo::ExistingFile, SyncWhen::Now).ok());
    QCOMPARE(contentsOf(path), QByteArray("one+two"));
    // An existing file is never made.
    QVERIFY(!services_.appendToFile(dir_.filePath("absent"), "x", AppendTo::ExistingFile, SyncWhen::Now).ok());
    QVERIFY(!QFileInfo::exists(dir_.filePath("absent")));
    // A link is not followed: what it leads to stays as it was.
    writeFile(dir_.filePath("elsewhere"), "theirs");
    QVERIFY(QFile::link(dir_.filePath("elsewhere"), dir_.filePath("link")));
    const WriteOutcome linked =
        services_.appendToFile(dir_.filePath("link"), "x", AppendTo::ExistingFile, SyncWhen::Now);
    // A link in the path is refused, and the failure reason mentions the link.
    QVERIFY2(linked.failure.contains("link"), qPrintable(linked.failure));
    QCOMPARE(contentsOf(dir_.filePath("elsewhere")), QByteArray("theirs"));

    QVERIFY(services_.removeFile(path).ok());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(services_.removeFile(path).ok()); // nothing there is nothing to remove
    services_.syncAppends();                  // a sync due for a removed file is no failure
}

void TestQtServices::appendOnFullDiskLeavesTheFileAsItWas_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("leftFree");
    QTest::newRow("a few bytes, disk full to the last byte") << 40 << 0;
    QTest::newRow("200,000 bytes, 48 KiB free: written in part") << 200000 << 48 * 1024;
}

// An append that runs out of space takes back what part of it went in, so the reader never
// finds half a change; a new file that could not be written whole is not left behind.
void TestQtServices::appendOnFullDiskLeavesTheFileAsItWas()
{
    QFETCH(int, size);
    QFETCH(int, leftFree);
    SmallDisk disk("size=256k");
    if (!disk.mounted())
        QSKIP("needs root to mount a small tmpfs as a full disk");
    const QString path = disk.filePath("record");
    // A whole page, so that any byte more needs a page the full disk does not have.
    const QByteArray whole(4096, 'w');
    // Written with SyncWhen::Now before the disk is filled.
    QVERIFY(services_.appendToFile(path, whole, AppendTo::NewFile, SyncWhen::Now).ok());
    disk.fill(leftFree);
    const WriteOutcome appended =
        services_.appendToFile(path, QByteArray(size, 'c'), AppendTo::ExistingFile, SyncWhen::WithinASecond);
    QVERIFY(!appended.ok());
    QVERIFY2(appended.failure.contains("No space left on device"), qPrintable(appended.failure));
    QCOMPARE(contentsOf(path), whole);
    // A new file of the same size cannot be written whole, so none may remain.
    QVERIFY(
        !services_.appendToFile(disk.filePath("new"), QByteArray(size, 'c'), AppendTo::NewFile, SyncWhen::Now).ok());
    QVERIFY(!QFileInfo::exists(disk.filePath("new")));
}

void TestQtServices::keepAsideNeverReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("record");
    writeFile(path, "first");
    // The file is moved to the path plus the suffix, and keptAs reports that name.
    WriteOutcome kept = services_.keepAside(path, ".unreadable");
    QVERIFY2(kept.ok(), qPrintable(kept.failure));
    QCOMPARE(kept.keptAs, path + ".unreadable");
    writeFile(path, "second");
    kept = services_.keepAside(path, ".unreadable");
    // The first name is taken, so the second file is set aside with "-2" added and the first one
    // is not overwritten.
    QCOMPARE(kept.keptAs, path + ".unreadable-2");
    QCOMPARE(contentsOf(path + ".unreadable"), QByteArray("first"));
    QCOMPARE(contentsOf(path + ".unreadable-2"), QByteArray("second"));
    // The file was moved, not copied.
    QVERIFY(!QFileInfo::exists(path));
    // Nothing is left at the path to set aside, so the call fails.
    QVERIFY(!services_.keepAside(path, ".unreadable").ok());
}

void TestQtServices::readStopsAtTheLimit()
{
    // A sparse gigabyte is refused from its size, without reading it into memory.
    const QString path = dir_.filePath("sparse.dat");
    QFile sparse(path);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    // Resizing an empty file to one gigabyte makes it sparse, so the file takes almost no disk
    // space.
    QVERIFY(sparse.resize(qint64(1) << 30));
    sparse.close();
    const FileRead read = services_.readFile(path, 16 * 1024 * 1024);
    QCOMPARE(read.status, FileRead::Status::TooLarge);
    QVERIFY(read.bytes.isEmpty());
    // The same size limit refuses a copy, and no partial copy is left.
    QVERIFY(!services_.copyFile(path, dir_.filePath("sparse.copy"), 16 * 1024 * 1024).ok());
    QVERIFY(!QFileInfo::exists(dir_.filePath("sparse.copy")));
    QFile::remove(path);
}

void TestQtServices::copyMakesExactCopy()
{
    const QString from = dir_.filePath("source.dat");
    const QString to = dir_.filePath("copy.bak");
    // NUL, CR LF and high bytes check that the copy is byte for byte.
    const QByteArray bytes("\x01\x02\r\n\r\n\x00", 7);
    writeFile(from, bytes);
    QVERIFY(services_.copyFile(from, to, 1024).ok());
    QCOMPARE(contentsOf(to), bytes);
    // The source was written under umask 022 as 0644, yet the copy is 0600.
    QCOMPARE(unixPermissions(to), kOwnerOnly);
}

void TestQtServices::copyWithoutSourceFails()
{
    const QString to = dir_.filePath("untouched.bak");
    writeFile(to, "previous backup");
    const WriteOutcome outcome = services_.copyFile(dir_.filePath("no-such.dat"), to, 1024);
    QVERIFY(!outcome.ok());
    // The failure reason names the missing source file.
    QVERIFY(outcome.failure.contains("no-such.dat"));
    QCOMPARE(contentsOf(to), QByteArray("previous backup"));
}

void TestQtServices::settingRoundTripsInPrivateFile_data()
{
    // Each row holds text the INI form must quote or escape, as the row names say; the round trip
    // through a second QtServices checks the value comes back exactly.
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "hunter2";
    QTest::newRow("words and signs") << "N3w pass! (#1) $%&/";
    QTest::newRow("empty") << "";
    QTest::newRow("quotes, separators, spaces") << "  p@ss; w\u00f6rd = \"x\", y  ";
    QTest::newRow("starts with @") << "@Variant(x)";
    QTest::newRow("backslashes") << "a\\b\\\\c\\";
    QTest::newRow("control characters before hex digits") << QStringLiteral("\x01"
                                                                            "a9\tF\n\r"
                                                                            "e\x1f");
    QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600 \u20ac");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x";
    QTest::newRow("40,000 characters") << QString(40000, QLatin1Char('k'));
}

void TestQtServices::settingRoundTripsInPrivateFile()
{
    QFETCH(QString, value);
    const SettingKey key{"OstraneTestApp", "Controls", "Njndox"};
    // Removing any file left by an earlier row means the first read must fall back to the default.
    QFile::remove(services_.settingsLocation(key));
    QCOMPARE(services_.readSetting(key, "default").value, QStringLiteral("default"));
    QVERIFY(services_.writeSetting(key, value).ok());
    const QString file = services_.settingsLocation(key);
    QVERIFY2(file.startsWith(config_.path()), qPrintable(file));
    QCOMPARE(unixPermissions(file), kOwnerOnly);
    // A fresh instance reads only what is on disk, not anything services_ holds in memory.
    QtServices another;
    const SettingRead read = another.readSetting(key, "default");
    QVERIFY(read.ok());
    QCOMPARE(read.value, value);
    // Written again unchanged, the file is the same.
    const QByteArray first = contentsOf(file);
    QVERIFY(services_.writeSetting(key, value).ok());
    QCOMPARE(contentsOf(file), first);
}

void TestQtServices::settingWriteKeepsEverythingElse()
{
    const SettingKey key{"OstraneShared", "Controls", "Njndox"};
    const QString file = services_.settingsLocation(key);
    // The input holds a comment, a blank line, spaced "Width = 7", and a second "Njndox = older"
    // in the same section.
    const QByteArray before = "; kept comment\r\n[General]\r\nother=1\r\n\r\n[Controls]\r\nNjndox=old\r\n"
                              "Width = 7\r\nNjndox = older\r\n\r\n[Zeta]\r\nlist=a, b\r\n";
    writeFile(file, before);
    QVERIFY(services_.writeSetting(key, "new \"one\"").ok());
    // The first Njndox line is replaced in place, quoted, with its inner quotes escaped by
    // backslashes. The later duplicate line is dropped, and every other byte is kept.
    QCOMPARE(contentsOf(file), QByteArray("; kept comment\r\n[General]\r\nother=1\r\n\r\n[Controls]\r\n"
                                          "Njndox=\"new \\\"one\\\"\"\r\nWidth = 7\r\n\r\n[Zeta]\r\nlist=a, b\r\n"));
    QSettings settings(file, QSettings::IniFormat);
    QCOMPARE(settings.value("Controls/Njndox").toString(), QStringLiteral("new \"one\""));
    QCOMPARE(settings.value("Controls/Width").toInt(), 7);
    QCOMPARE(settings.value("Zeta/list").toStringList(), QStringList({"a", "b"}));

    // No such section yet: it is added at the end.
    const SettingKey elsewhere{"OstraneShared", "Other", "Njndox"};
    QVERIFY(services_.writeSetting(elsewhere, "x y").ok());
    QVERIFY(contentsOf(file).endsWith("list=a, b\r\n\r\n[Other]\r\nNjndox=x y\r\n"));
    QCOMPARE(services_.readSetting(key, {}).value, QStringLiteral("new \"one\""));
}

void TestQtServices::settingWriteFailureIsReported()
{
    const SettingKey key{"OstraneBlocked", "Controls", "Njndox"};
    // Putting a folder at the settings file's path makes the write fail.
    QVERIFY(QDir().mkpath(services_.settingsLocation(key)));
    const WriteOutcome outcome = services_.writeSetting(key, "secret");
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.failure.contains("a folder"), qPrintable(outcome.failure));
    QVERIFY(QFileInfo(services_.settingsLocation(key)).isDir());
}

void TestQtServices::settingOnFullDiskKeepsOldFile()
{
    SmallDisk disk("size=64k");
    if (!disk.mounted())
        QSKIP("needs root to mount a small tmpfs as a full disk");
    // Settings go onto the small disk for this test only. The guard below restores the config home
    // even when a check returns early.
    qputenv("XDG_CONFIG_HOME", disk.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); });
    const SettingKey key{"MyApp", "Controls", "Njndox"};
    QVERIFY(services_.writeSetting(key, "the old password").ok());
    const QByteArray old = contentsOf(services_.settingsLocation(key));
    // The disk is filled with no bytes left free.
    disk.fill();
    const WriteOutcome outcome = services_.writeSetting(key, "a new one");
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.failure.contains("No space left on device"), qPrintable(outcome.failure));
    QCOMPARE(contentsOf(services_.settingsLocation(key)), old);
    QCOMPARE(services_.readSetting(key, {}).value, QStringLiteral("the old password"));
    // No temporary settings file is left beside MyApp.ini.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"MyApp.ini", "filler"}));
    // Storing the value the file holds already needs no room: nothing is written.
    QVERIFY(services_.writeSetting(key, "the old password").ok());
    QCOMPARE(contentsOf(services_.settingsLocation(key)), old);
}

void TestQtServices::unreadableSettingsAreReported()
{
    const SettingKey key{"OstraneUnreadable", "Controls", "Njndox"};
    const QString file = services_.settingsLocation(key);
    // A FIFO at the settings path. Reading it must fail with a reason rather than block, and
    // writing over it must fail too.
    QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    const SettingRead fromFifo = services_.readSetting(key, {});
    QVERIFY(!fromFifo.ok());
    QVERIFY2(fromFifo.failure.contains("FIFO"), qPrintable(fromFifo.failure));
    QVERIFY(!services_.writeSetting(key, "x").ok());
    QVERIFY(QFile::remove(file));
    // Root ignores permission bits, so the unreadable-file case is checked only for other users.
    if (::geteuid() != 0) {
        writeFile(file, "[Controls]\nNjndox=secret\n");
        QVERIFY(QFile::setPermissions(file, {}));
        const SettingRead denied = services_.readSetting(key, {});
        QVERIFY(!denied.ok());
        QVERIFY2(denied.failure.contains("Permission denied"), qPrintable(denied.failure));
    }
}

void TestQtServices::secondLockOnAFolderFails_data()
{
    // When true, each instance starts taking the lock on a thread with beginLockingProgramFolder
    // before lockProgramFolder waits for the result.
    QTest::addColumn<bool>("begunFirst");
    QTest::newRow("asked for at once") << false;
    QTest::newRow("begun first, on a thread") << true;
}

void TestQtServices::secondLockOnAFolderFails()
{
    QFETCH(bool, begunFirst);
    QTemporaryDir folder;
    {
        QtServices first(folder.path());
        if (begunFirst)
            first.beginLockingProgramFolder({});
        // Asking again on the instance that holds the lock still answers Taken.
        QCOMPARE(first.lockProgramFolder().state, FolderLock::State::Taken);
        QCOMPARE(first.lockProgramFolder().state, FolderLock::State::Taken);
        QtServices second(folder.path());
        if (begunFirst)
            second.beginLockingProgramFolder({});
        const FolderLock refused = second.lockProgramFolder();
        QCOMPARE(refused.state, FolderLock::State::HeldByAnother);
        // Both instances run in this process, so the holder's details name this process's pid.
        QVERIFY2(refused.detail.contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(refused.detail));
    }
    // A lock begun and never asked for goes with the services, like one taken.
    if (begunFirst) {
        QtServices unasked(folder.path());
        unasked.beginLockingProgramFolder({});
    }
    // Once all the instances are destroyed, the lock file is gone, and a new instance can take the
    // lock.
    QVERIFY(!QFileInfo::exists(folder.filePath(QtServices::kLockFileName)));
    QtServices afterwards(folder.path());
    QCOMPARE(afterwards.lockProgramFolder().state, FolderLock::State::Taken);
}

// What is done to the list file between the read on the lock's thread and the first readFile.
enum class ChangeAfterLock {
    None,
    ReplacedBySameLength,
    WrittenLonger,
    Removed,
    MadeAFolder,
    ReadWithLowerLimit,
    PutWhereThereWasNone,
};

void TestQtServices::fileReadAfterTheLockIsTheFileAsItIsNow_data()
{
    QTest::addColumn<ChangeAfterLock>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes");
    // The status is stored as an int because FileRead::Status is not declared as a metatype here.
    const auto read = int(FileRead::Status::Read);
    QTest::newRow("unchanged") << ChangeAfterLock::None << read << QByteArray("as read");
    QTest::newRow("another file put in its place")
        << ChangeAfterLock::ReplacedBySameLength << read << QByteArray("theirs!");
    QTest::newRow("written again, longer") << ChangeAfterLock::WrittenLonger << read << QByteArray("as read, and more");
    QTest::newRow("removed") << ChangeAfterLock::Removed << int(FileRead::Status::Missing) << QByteArray();
    QTest::newRow("a folder now") << ChangeAfterLock::MadeAFolder << int(FileRead::Status::NotAFile) << QByteArray();
    QTest::newRow("asked for with a lower limit")
        << ChangeAfterLock::ReadWithLowerLimit << int(FileRead::Status::TooLarge) << QByteArray();
    // As an interrupted save's earlier version is put back where the list file is missing.
    QTest::newRow("put there after none was found")
        << ChangeAfterLock::PutWhereThereWasNone << read << QByteArray("put back");
}

// The file read on the lock's thread answers the first read of it only while it is still the
// same file, unchanged; whatever happened to it since, the read tells the file as it is now.
void TestQtServices::fileReadAfterTheLockIsTheFileAsItIsNow()
{
    QFETCH(ChangeAfterLock, change);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString path = folder.filePath("list");
    if (change != ChangeAfterLock::PutWhereThereWasNone)
        writeFile(path, "as read");
    QtServices services(folder.path());
    // Asks the lock's thread to read `path` with a limit of 1000 bytes; the last field is left
    // empty.
    services.beginLockingProgramFolder({path, 1000, {}});
    QCOMPARE(services.lockProgramFolder().state, FolderLock::State::Taken); // the read is done
    qsizetype limit = 1000;
    switch (change) {
    case ChangeAfterLock::None:
        break;
    case ChangeAfterLock::ReplacedBySameLength:
        // "theirs!" has 7 bytes, just like "as read". The renamed file has the same length, so the
        // size alone cannot show the change.
        writeFile(folder.filePath("theirs"), "theirs!");
        QVERIFY(::rename(QFile::encodeName(folder.filePath("theirs")).constData(),
                         QFile::encodeName(path).constData()) == 0);
        break;
    case ChangeAfterLock::WrittenLonger:
        writeFile(path, "as read, and more");
        break;
    case ChangeAfterLock::Removed:
        QVERIFY(QFile::remove(path));
        break;
    case ChangeAfterLock::MadeAFolder:
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(folder.path()).mkdir("list"));
        break;
    case ChangeAfterLock::ReadWithLowerLimit:
        // The 7 bytes were read under a limit of 1000; asked for again with a limit of 3, the
        // answer is TooLarge.
        limit = 3;
        break;
    case ChangeAfterLock::PutWhereThereWasNone:
        writeFile(path, "put back");
        break;
    }
    const FileRead first = services.readFile(path, limit);
    QCOMPARE(int(first.status), status);
    QCOMPARE(first.bytes, bytes);
    // Read once: a change after that first read is seen by the next.
    if (change == ChangeAfterLock::None) {
        writeFile(path, "changed afterwards");
        QCOMPARE(services.readFile(path, limit).bytes, QByteArray("changed afterwards"));
    }
}

void TestQtServices::clipboardHoldsSecretText()
{
    services_.setSecretClipboardText(QStringLiteral("hunter 2"));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("hunter 2"));
    // The copied text must also carry this hint with the value "secret".
    QCOMPARE(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
}

void TestQtServices::messageBoxTitleIsExact_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("critical") << Message::critical("Error!", "text") << QMessageBox::Critical;
    QTest::newRow("exclamation") << Message::exclamation("Wrong Password", "text") << QMessageBox::Warning;
    QTest::newRow("information") << Message::information("Success!", "text") << QMessageBox::Information;
}

void TestQtServices::messageBoxTitleIsExact()
{
    QFETCH(Message, message);
    QFETCH(QMessageBox::Icon, icon);
    QString title;
    QString text;
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    // A zero timer runs once the dialog's own event loop starts. It records the box's title, text
    // and icon, then accepts it so that showMessage returns.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        shown = box->icon();
        box->accept();
    });
    services_.showMessage(message);
    QCOMPARE(title, message.title);
    QCOMPARE(text, message.text);
    QCOMPARE(shown, icon);
}

void TestQtServices::failedSaveQuestionDefaultsToTryAgain_data()
{
    QTest::addColumn<QString>("answer"); // a key, or the caption of the button clicked
    QTest::addColumn<SaveFailureChoice>("choice");
    // Return picks the default button, TryAgain, and Escape maps to KeepOpen.
    QTest::newRow("Return") << "Return" << SaveFailureChoice::TryAgain;
    QTest::newRow("Escape") << "Escape" << SaveFailureChoice::KeepOpen;
    // The caption includes the "&" of its shortcut, because it is compared with button->text().
    QTest::newRow("Close Without Saving") << "Close &Without Saving" << SaveFailureChoice::CloseWithoutSaving;
}

void TestQtServices::failedSaveQuestionDefaultsToTryAgain()
{
    QFETCH(QString, answer);
    QFETCH(SaveFailureChoice, choice);
    QString title;
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        shown = box->icon();
        if (answer == "Return" || answer == "Escape") {
            QTest::keyClick(box, answer == "Return" ? Qt::Key_Return : Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer)
                button->click();
        }
    });
    QCOMPARE(services_.askAfterFailedSave("The list file could not be saved."), choice);
    // The question appears as a critical box titled "Error!".
    QCOMPARE(title, QStringLiteral("Error!"));
    QCOMPARE(shown, QMessageBox::Critical);
}

QTEST_MAIN(TestQtServices)
#include "test_qt_services.moc"
