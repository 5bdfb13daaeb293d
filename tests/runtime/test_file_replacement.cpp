// Replacing a file on real file systems: owner-only from the first byte, the old file's owner,
// mode, ACL and attributes carried over, another program's version never lost whenever it lands,
// and what a killed save left sorted out at the next start. Tests that need root or a tool skip,
// saying so.

#include "runtime/file_replacement.h"
#include "runtime/qt_services.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utime.h>

using namespace ostrane;

namespace {

// A file that cannot be opened reads as "<missing>", so comparisons with expected contents fail
// rather than match an empty file.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The stat result is ignored: on failure the zero-filled struct comes back, so st_dev and st_mode
// read as 0.
struct stat statOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The names in a folder, hidden ones included.
QStringList namesIn(const QString &folder)
{
    // Hidden and system entries are listed so the dot-prefixed temporary files of a save are
    // counted. Names are sorted so the lists compare exactly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString runTool(const QStringList &command)
{
    QProcess tool;
    tool.start(command.first(), command.mid(1));
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// A folder on a FUSE file system (bindfs) that has neither O_TMPFILE nor renameat2's flags.
class FuseFolder {
public:
    // Mounts only when running as root with bindfs on the PATH. Whether the mount took is judged
    // by the mounted folder having a different device from the scratch folder, not by bindfs's
    // exit code.
    FuseFolder()
    {
        if (::geteuid() != 0 || QStandardPaths::findExecutable("bindfs").isEmpty())
            return;
        QDir(scratch_.path()).mkdir("backing");
        QDir(scratch_.path()).mkdir("mounted");
        QProcess::execute("bindfs", {scratch_.filePath("backing"), scratch_.filePath("mounted")});
        mounted_ = statOf(scratch_.filePath("mounted")).st_dev != statOf(scratch_.path()).st_dev;
    }
    // The lazy unmount runs in the destructor body, before the scratch_ member is destroyed, so
    // the temporary folder is removed only after the mount is gone.
    ~FuseFolder()
    {
        if (mounted_)
            QProcess::execute("fusermount", {"-u", "-z", scratch_.filePath("mounted")});
    }
    bool mounted() const { return mounted_; }
    QString path() const { return scratch_.filePath("mounted"); }

private:
    QTemporaryDir scratch_;
    bool mounted_ = false;
};

} // namespace

class TestFileReplacement : public QObject {
    Q_OBJECT
private slots:
    void ownerOnlyFromTheFirstByte_data();
    void ownerOnlyFromTheFirstByte();
    void oldFileKeepsOwnerModeAclAndAttributes();
    void anotherProgramsVersionIsNeverLost_data();
    void anotherProgramsVersionIsNeverLost();
    void interruptedSavesAreSortedOut();
};

void TestFileReplacement::ownerOnlyFromTheFirstByte_data()
{
    QTest::addColumn<bool>("onFuse");
    QTest::newRow("local folder") << false;
    QTest::newRow("FUSE folder without O_TMPFILE") << true;
}

// Under umask 000, the new file is 0600 while its first piece is written, and stays so.
void TestFileReplacement::ownerOnlyFromTheFirstByte()
{
    QFETCH(bool, onFuse);
    QTemporaryDir local;
    FuseFolder fuse;
    if (onFuse && !fuse.mounted())
        QSKIP("needs root and bindfs to mount a FUSE folder");
    const QString folder = onFuse ? fuse.path() : local.path();
    // Under umask 0, a file created with the usual 0666 would keep all of those bits, so 0600 can
    // only come from a mode the replacement sets itself.
    const mode_t previous = ::umask(0);
    QtServices services(folder);
    QList<mode_t> seen;
    // At each Write step, the permission bits of every file in the folder, temporary ones
    // included, are recorded. The hook only watches and returns an empty string.
    services.setFaultHook([&](const QString &, QtServices::WriteStep step, int) {
        if (step == QtServices::WriteStep::Write) {
            for (const QString &name : namesIn(folder))
                seen.append(statOf(folder + '/' + name).st_mode & 07777);
        }
        return QString();
    });
    const WriteOutcome written = services.replaceFile(folder + "/Ostrane.dat", QByteArray(200000, 'x'));
    ::umask(previous);
    QVERIFY2(written.ok(), qPrintable(written.failure));
    QVERIFY(!seen.isEmpty());
    for (const mode_t mode : seen)
        QCOMPARE(mode, mode_t(0600));
    QCOMPARE(statOf(folder + "/Ostrane.dat").st_mode & 07777, mode_t(0600));
    QCOMPARE(namesIn(folder), QStringList{"Ostrane.dat"});
}

void TestFileReplacement::oldFileKeepsOwnerModeAclAndAttributes()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Ostrane.dat");
    writeFile(path, "old");
    const QByteArray native = QFile::encodeName(path);
    // Extended attributes and ACLs are optional here. Each flag records whether setting one
    // worked, and the matching check runs only then.
    const bool attributes = ::setxattr(native.constData(), "user.note", "kept", 4, 0) == 0;
    const bool acl = !QStandardPaths::findExecutable("setfacl").isEmpty() &&
                     QProcess::execute("setfacl", {"-m", "u:nobody:r", path}) == 0;
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(native.constData(), 1234, 5678), 0);
    // The old file is read-only and, when run as root, owned by another user and group. The
    // replacement must still succeed and give the new file exactly these.
    QCOMPARE(::chmod(native.constData(), acl ? 0440 : 0444), 0);
    const struct stat before = statOf(path);
    const QString aclBefore = acl ? runTool({"getfacl", "--omit-header", path}) : QString();

    QtServices services(folder.path());
    const WriteOutcome written = services.replaceFile(path, "new");
    QVERIFY2(written.ok(), qPrintable(written.failure));
    QVERIFY2(written.notes.isEmpty(), qPrintable(written.notes.join('\n')));
    const struct stat after = statOf(path);
    QCOMPARE(contentsOf(path), QByteArray("new"));
    // A different inode shows a new file was put in place rather than the old one rewritten. So
    // mode, owner, attributes and ACL can only match if they were carried over.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    if (attributes) {
        char value[16] = {};
        QCOMPARE(::getxattr(native.constData(), "user.note", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
    }
    if (acl)
        QCOMPARE(runTool({"getfacl", "--omit-header", path}), aclBefore);
    // The skip comes after every check that could run, so the parts available are still tested
    // before the slot is marked skipped.
    if (!attributes || !acl || !root)
        QSKIP("extended attributes, ACLs (setfacl) or root for the owner were missing; the rest was checked");
}

void TestFileReplacement::anotherProgramsVersionIsNeverLost_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("removed"); // the other program removes the file instead of replacing it
    // step and piece pick the hook call at which the other version arrives, e.g. the second piece
    // (index 1) of the write.
    QTest::newRow("replaced before the new file is made") << int(QtServices::WriteStep::Open) << 0 << false;
    QTest::newRow("replaced while it is written") << int(QtServices::WriteStep::Write) << 1 << false;
    QTest::newRow("replaced just before it is put in place") << int(QtServices::WriteStep::Commit) << 0 << false;
    QTest::newRow("removed just before it is put in place") << int(QtServices::WriteStep::Commit) << 0 << true;
}

// Another program puts its version in place while Ostrane saves: whenever that happens, the
// version is kept beside the file, and the file holds what Ostrane saved.
void TestFileReplacement::anotherProgramsVersionIsNeverLost()
{
    QFETCH(int, step);
    QFETCH(int, piece);
    QFETCH(bool, removed);
    QTemporaryDir folder;
    const QString path = folder.filePath("Ostrane.dat");
    // happened below proves that the chosen hook call was reached, so the Write row needs ours to
    // be written in at least two pieces.
    const QByteArray ours(300000, 'o');
    writeFile(path, "what Ostrane read");
    QtServices services(folder.path());
    writeFile(folder.filePath("theirs"), "their version");
    bool happened = false;
    services.setFaultHook([&](const QString &, QtServices::WriteStep seen, int index) {
        if (int(seen) == step && index == piece) {
            happened = removed ? QFile::remove(path)
                               : ::rename(QFile::encodeName(folder.filePath("theirs")).constData(),
                                          QFile::encodeName(path).constData()) == 0;
        }
        return QString();
    });
    // The file is expected to still hold what Ostrane read, and the hook breaks that at the chosen
    // call.
    const WriteOutcome written = services.replaceFile(path, ours, ExpectedFile::holding("what Ostrane read"));
    QVERIFY(happened);
    QVERIFY2(written.ok(), qPrintable(written.failure));
    QCOMPARE(contentsOf(path), ours);
    if (removed) {
        // In the removed case, theirs was never moved, so the test deletes it before listing the
        // folder. Nothing is kept, because nothing replaced the file.
        QFile::remove(folder.filePath("theirs"));
        QVERIFY(written.keptAs.isEmpty());
        QCOMPARE(namesIn(folder.path()), QStringList{"Ostrane.dat"});
    } else {
        // Their version is kept under the file's name with .changed-elsewhere appended, and the
        // folder ends with just these two names.
        QCOMPARE(written.keptAs, path + ".changed-elsewhere");
        QCOMPARE(contentsOf(written.keptAs), QByteArray("their version"));
        QCOMPARE(namesIn(folder.path()), QStringList({"Ostrane.dat", "Ostrane.dat.changed-elsewhere"}));
    }
}

// A killed save leaves its temporary files: what holds nothing newer goes, a whole version goes
// back where the file is missing, and the rest is kept under a name that says so.
void TestFileReplacement::interruptedSavesAreSortedOut()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Ostrane.dat");
    // Writes a leftover file and sets both its access and modification times ageSeconds into the
    // past. The list itself is 100 seconds old, so the leftovers' ages compare against it.
    const auto leftover = [&](const QString &name, const QByteArray &bytes, int ageSeconds) {
        writeFile(folder.filePath(name), bytes);
        const struct utimbuf when {
            time(nullptr) - ageSeconds, time(nullptr) - ageSeconds
        };
        ::utime(QFile::encodeName(folder.filePath(name)).constData(), &when);
    };
    leftover("Ostrane.dat", "the list", 100);
    // This .saving is newer than the list (10 against 100 seconds) and holds other bytes, so it
    // must be kept. The .saving with the same bytes as the list and the older .displaced must go.
    leftover(".Ostrane.dat.0123456789ab.saving", "half of a newer li", 10);
    leftover(".Ostrane.dat.abcdefabcdef.displaced", "an older list", 200);
    leftover(".Ostrane.dat.111111111111.saving", "the list", 10);
    // A leftover for another file name must be left alone.
    leftover(".Other.dat.0123456789ab.saving", "not ours", 10);
    QtServices services(folder.path());
    InterruptedSaves found = services.recoverInterruptedSaves(path);
    QCOMPARE(found.kept, QStringList{path + ".interrupted-save"});
    QVERIFY(found.putBack.isEmpty() && found.failures.isEmpty());
    QCOMPARE(contentsOf(path + ".interrupted-save"), QByteArray("half of a newer li"));
    QCOMPARE(contentsOf(path), QByteArray("the list"));
    QCOMPARE(namesIn(folder.path()),
             QStringList({".Other.dat.0123456789ab.saving", "Ostrane.dat", "Ostrane.dat.interrupted-save"}));

    // Killed between moving the old file aside and putting the new one in: it goes back.
    QFile::remove(path);
    leftover(".Ostrane.dat.222222222222.displaced", "the synced list", 5);
    found = services.recoverInterruptedSaves(path);
    // putBack names the .displaced file as it was found, built here as the folder with its
    // trailing slash plus the name.
    QCOMPARE(found.putBack, QStringList{path.left(path.lastIndexOf('/') + 1) + ".Ostrane.dat.222222222222.displaced"});
    QCOMPARE(contentsOf(path), QByteArray("the synced list"));
    // A third run finds nothing, so recovery leaves nothing behind that it would handle again.
    QVERIFY(!services.recoverInterruptedSaves(path).any());
}

QTEST_MAIN(TestFileReplacement)
#include "test_file_replacement.moc"
