/*
 * In-memory test services: each call first checks the failure tables and returns the reason listed
 * there, leaving files and settings as they were, and otherwise acts on the files and settings
 * maps and appends to the matching log. copyFile reads through readFile and writes through
 * replaceFile, so one copy logs a read of its source and a write of its target, and fails under
 * either table. Syncs, locks and timers are not simulated.
 */
#include "runtime/recording_services.h"

namespace ostrane {

QString RecordingServices::settingName(const SettingKey &key)
{
    // Application "A", section "S" and key "K" give "A/S/K", the name used in settings and
    // readLog.
    return key.application + QLatin1Char('/') + key.section + QLatin1Char('/') + key.key;
}

void RecordingServices::showMessage(const Message &message)
{
    messages.append(message);
}

SaveFailureChoice RecordingServices::askAfterFailedSave(const QString &text)
{
    saveFailureQuestions.append(text);
    // When no onSaveFailure is set, every question is answered CloseWithoutSaving.
    return onSaveFailure ? onSaveFailure(text) : SaveFailureChoice::CloseWithoutSaving;
}

void RecordingServices::setSecretClipboardText(const QString &text)
{
    clipboard = text;
    ++clipboardWrites;
}

bool RecordingServices::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return urlsOpen;
}

SettingRead RecordingServices::readSetting(const SettingKey &key, const QString &defaultValue)
{
    // The read is logged before the failure check, so a failing read still shows in readLog.
    readLog.append(settingName(key));
    if (!failingSettingRead.isEmpty())
        return {{}, failingSettingRead};
    // A name not stored gives defaultValue with a null failure, so ok() holds.
    return {settings.value(settingName(key), defaultValue), {}};
}

WriteOutcome RecordingServices::writeSetting(const SettingKey &key, const QString &value)
{
    if (!failingSettingWrite.isEmpty())
        return WriteOutcome::failed(failingSettingWrite);
    settings.insert(settingName(key), value);
    return WriteOutcome::success();
}

QString RecordingServices::settingsLocation(const SettingKey &key) const
{
    // Only text for messages; nothing is stored at this path.
    return QStringLiteral("/home/test/.config/") + key.application + QStringLiteral(".conf");
}

QString RecordingServices::programFolder() const
{
    return kFolder;
}

FolderLock RecordingServices::lockProgramFolder()
{
    return folderLock;
}

bool RecordingServices::fileExists(const QString &path)
{
    // Paths in notFiles count as existing, so a FIFO answers true here while readFile reports
    // NotAFile.
    return files.contains(path) || notFiles.contains(path);
}

FileRead RecordingServices::readFile(const QString &path, qsizetype maxBytes)
{
    readLog.append(path);
    // The order decides overlaps: a path in both notFiles and failingReads reports NotAFile, and a
    // listed failure wins over a missing entry.
    if (notFiles.contains(path))
        return {
            FileRead::Status::NotAFile, {}, QStringLiteral("it is %1, not a regular file").arg(notFiles.value(path))};
    if (failingReads.contains(path))
        return {FileRead::Status::Failed, {}, failingReads.value(path)};
    if (!files.contains(path))
        return {FileRead::Status::Missing, {}, {}};
    // A file of exactly maxBytes is read; with maxBytes 10, an 11-byte file is TooLarge.
    if (files.value(path).size() > maxBytes)
        return {FileRead::Status::TooLarge, {}, QStringLiteral("it is larger than %1 bytes").arg(maxBytes)};
    return {FileRead::Status::Read, files.value(path), {}};
}

WriteOutcome RecordingServices::replaceFile(const QString &path, const QByteArray &bytes, const ExpectedFile &expected)
{
    if (notFiles.contains(path))
        return WriteOutcome::failed(QStringLiteral("it is %1, not a regular file").arg(notFiles.value(path)));
    if (failingWrites.contains(path))
        return WriteOutcome::failed(failingWrites.value(path));
    WriteOutcome outcome;
    // What stood there, if it is not what the caller expected, is kept under the first free name.
    const bool unexpected =
        (expected.kind == ExpectedFile::Kind::Absent && files.contains(path)) ||
        (expected.kind == ExpectedFile::Kind::Bytes && files.contains(path) && files.value(path) != expected.bytes);
    // Anything never counts as unexpected. With "a.changed-elsewhere" taken, the old bytes of "a"
    // go to "a.changed-elsewhere-2", and this happens before the new bytes overwrite them.
    if (unexpected) {
        QString keptAs = path + QStringLiteral(".changed-elsewhere");
        for (int n = 2; files.contains(keptAs); ++n)
            keptAs = path + QStringLiteral(".changed-elsewhere-%1").arg(n);
        files.insert(keptAs, files.value(path));
        outcome.keptAs = keptAs;
    }
    files.insert(path, bytes);
    writeLog.append(path);
    // The bytes stay stored and logged, but the failure makes ok() false while inPlace says they
    // stand.
    if (unprovenWrites.contains(path)) {
        outcome.inPlace = true;
        outcome.failure = unprovenWrites.value(path);
    }
    return outcome;
}

InterruptedSaves RecordingServices::recoverInterruptedSaves(const QString &path)
{
    return interruptedSaves.value(path);
}

WriteOutcome RecordingServices::copyFile(const QString &from, const QString &to, qsizetype maxBytes,
                                         const ExpectedFile &expected)
{
    const FileRead source = readFile(from, maxBytes);
    // Missing gets its own wording because readFile leaves its reason empty.
    if (source.status == FileRead::Status::Missing)
        return WriteOutcome::failed(QStringLiteral("there is no file \"%1\"").arg(from));
    if (!source.read())
        return WriteOutcome::failed(source.reason);
    return replaceFile(to, source.bytes, expected);
}

WriteOutcome RecordingServices::appendToFile(const QString &path, const QByteArray &bytes, AppendTo to, SyncWhen when)
{
    if (notFiles.contains(path))
        return WriteOutcome::failed(QStringLiteral("it is %1, not a regular file").arg(notFiles.value(path)));
    if (failingWrites.contains(path))
        return WriteOutcome::failed(failingWrites.value(path));
    if (to == AppendTo::NewFile && files.contains(path))
        return WriteOutcome::failed(QStringLiteral("File exists"));
    if (to == AppendTo::ExistingFile && !files.contains(path))
        return WriteOutcome::failed(QStringLiteral("No such file or directory"));
    // operator[] creates an empty entry for a new file before the append.
    files[path].append(bytes);
    // No sync is simulated; the requested timing is only recorded.
    appendLog.append({path, qsizetype(bytes.size()), when});
    return WriteOutcome::success();
}

WriteOutcome RecordingServices::removeFile(const QString &path)
{
    // Removing a path that holds no file still succeeds and is still logged.
    if (failingWrites.contains(path))
        return WriteOutcome::failed(failingWrites.value(path));
    files.remove(path);
    removeLog.append(path);
    return WriteOutcome::success();
}

WriteOutcome RecordingServices::keepAside(const QString &path, const QString &suffix)
{
    if (failingWrites.contains(path))
        return WriteOutcome::failed(failingWrites.value(path));
    if (!files.contains(path))
        return WriteOutcome::failed(QStringLiteral("No such file or directory"));
    QString keptAs = path + suffix;
    // With suffix ".bak" and "p.bak" taken, the file goes to "p.bak-2".
    for (int n = 2; files.contains(keptAs); ++n)
        keptAs = path + suffix + QStringLiteral("-%1").arg(n);
    // take() moves the bytes out, so the original path no longer exists afterwards.
    files.insert(keptAs, files.take(path));
    WriteOutcome outcome;
    outcome.keptAs = keptAs;
    return outcome;
}

} // namespace ostrane
