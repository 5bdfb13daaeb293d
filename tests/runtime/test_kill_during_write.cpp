// A process that is killed while it replaces the list file leaves either the old bytes or the
// new bytes, never a mix.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestKillDuringWrite : public QObject {
    Q_OBJECT
private slots:
    void fileIsAlwaysWhole();
};

void TestKillDuringWrite::fileIsAlwaysWhole()
{
    const QString helper = QCoreApplication::applicationDirPath() + "/replace_file_loop";
    QVERIFY(QFile::exists(helper));
    QTemporaryDir dir;
    const QString path = dir.filePath("Ostrane.dat");
    const QByteArray a(3 * 1024 * 1024 + 17, 'a');
    const QByteArray b(2 * 1024 * 1024 + 5, 'b');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(a), a.size());
    }

    QRandomGenerator random(12345);
    int sawA = 0;
    int sawB = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess writer;
        writer.start(helper, {path});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(10000)); // it is writing
        QTest::qSleep(random.bounded(1, 80));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        QVERIFY2(now == a || now == b,
                 qPrintable(QStringLiteral("round %1: %2 bytes, a mix").arg(round).arg(now.size())));
        (now == a ? sawA : sawB)++;
    }
    // Both contents turned up, so the kills did land while the file was being replaced.
    QVERIFY(sawA > 0 && sawB > 0);
}

QTEST_GUILESS_MAIN(TestKillDuringWrite)
#include "test_kill_during_write.moc"
