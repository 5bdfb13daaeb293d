#include "runtime/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ostrane;

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kWorldReadable = kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Unix permission bits only; Qt adds the "user" flags of the process on top.
QFileDevice::Permissions unixPermissions(const QString &path)
{
    return QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestQtServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void replaceCreatesPrivateFile();
    void replaceKeepsExistingPermissions();
    void replaceOverDirectoryFails();
    void replaceOnFullDiskKeepsOldFile();
    void readReportsMissingAndFailed();
    void copyMakesExactCopy();
    void copyWithoutSourceFails();
    void settingRoundTripsInPrivateFile();
    void settingWriteFailureIsReported();
    void clipboardHoldsSecretText();
    void messageBoxTitleIsExact();

private:
    QTemporaryDir config_;
    QTemporaryDir dir_;
    QtServices services_;
};

void TestQtServices::initTestCase()
{
    QVERIFY(config_.isValid() && dir_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    ::umask(022);
}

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
    QVERIFY(QFileInfo(path).isDir());
}

void TestQtServices::replaceOnFullDiskKeepsOldFile()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs as a full disk");
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray where = mountPoint.path().toLocal8Bit();
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("mounting a tmpfs is not allowed here");
    const auto unmount = qScopeGuard([&] { ::umount(where.constData()); });

    const QString path = mountPoint.filePath("Ostrane.dat");
    const QByteArray old(20 * 1024, 'o');
    QVERIFY(services_.replaceFile(path, old).ok());
    const WriteOutcome outcome = services_.replaceFile(path, QByteArray(100 * 1024, 'n'));
    QVERIFY(!outcome.ok());
    QVERIFY2(!outcome.failure.isEmpty(), "the reason is given");
    QCOMPARE(contentsOf(path), old);
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Ostrane.dat"});
}

void TestQtServices::readReportsMissingAndFailed()
{
    QCOMPARE(services_.readFile(dir_.filePath("absent")).status, FileRead::Status::Missing);
    QVERIFY(QDir(dir_.path()).mkdir("adir"));
    const FileRead fromDir = services_.readFile(dir_.filePath("adir"));
    QCOMPARE(fromDir.status, FileRead::Status::Failed);
    QVERIFY(!fromDir.reason.isEmpty());
    writeFile(dir_.filePath("bytes"), QByteArray("\0\r\n\xff", 4));
    const FileRead read = services_.readFile(dir_.filePath("bytes"));
    QCOMPARE(read.status, FileRead::Status::Read);
    QCOMPARE(read.bytes, QByteArray("\0\r\n\xff", 4));
}

void TestQtServices::copyMakesExactCopy()
{
    const QString from = dir_.filePath("source.dat");
    const QString to = dir_.filePath("copy.bak");
    const QByteArray bytes("\x01\x02\r\n\r\n\x00", 7);
    writeFile(from, bytes);
    QVERIFY(services_.copyFile(from, to).ok());
    QCOMPARE(contentsOf(to), bytes);
    QCOMPARE(unixPermissions(to), kOwnerOnly);
}

void TestQtServices::copyWithoutSourceFails()
{
    const QString to = dir_.filePath("untouched.bak");
    writeFile(to, "previous backup");
    const WriteOutcome outcome = services_.copyFile(dir_.filePath("no-such.dat"), to);
    QVERIFY(!outcome.ok());
    QVERIFY(outcome.failure.contains("no-such.dat"));
    QCOMPARE(contentsOf(to), QByteArray("previous backup"));
}

void TestQtServices::settingRoundTripsInPrivateFile()
{
    const SettingKey key{"OstraneTestApp", "Controls", "Njndox"};
    QCOMPARE(services_.readSetting(key, "default"), QStringLiteral("default"));
    QVERIFY(services_.writeSetting(key, QStringLiteral("p@ss; w\u00f6rd = \"x\"")).ok());
    const QString file = services_.settingsLocation(key);
    QVERIFY2(file.startsWith(config_.path()), qPrintable(file));
    QCOMPARE(unixPermissions(file), kOwnerOnly);
    QtServices another;
    QCOMPARE(another.readSetting(key, "default"), QStringLiteral("p@ss; w\u00f6rd = \"x\""));
}

void TestQtServices::settingWriteFailureIsReported()
{
    const SettingKey key{"OstraneBlocked", "Controls", "Njndox"};
    QVERIFY(QDir().mkpath(services_.settingsLocation(key)));
    const WriteOutcome outcome = services_.writeSetting(key, "secret");
    QVERIFY(!outcome.ok());
    QVERIFY(!outcome.failure.isEmpty());
}

void TestQtServices::clipboardHoldsSecretText()
{
    services_.setSecretClipboardText(QStringLiteral("hunter 2"));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("hunter 2"));
    QCOMPARE(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
}

void TestQtServices::messageBoxTitleIsExact()
{
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    services_.showMessage(Message::exclamation("Wrong Password", "text"));
    QCOMPARE(title, QStringLiteral("Wrong Password"));
    QCOMPARE(icon, QMessageBox::Warning);
}

QTEST_MAIN(TestQtServices)
#include "test_qt_services.moc"
