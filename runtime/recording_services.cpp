#include "runtime/recording_services.h"

namespace ostrane {

QString RecordingServices::settingName(const SettingKey &key)
{
    return key.application + QLatin1Char('/') + key.section + QLatin1Char('/') + key.key;
}

void RecordingServices::showMessage(const Message &message)
{
    messages.append(message);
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

QString RecordingServices::readSetting(const SettingKey &key, const QString &defaultValue)
{
    return settings.value(settingName(key), defaultValue);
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
    return QStringLiteral("/home/test/.config/") + key.application + QStringLiteral(".conf");
}

QString RecordingServices::programFolder() const
{
    return kFolder;
}

bool RecordingServices::fileExists(const QString &path)
{
    return files.contains(path);
}

FileRead RecordingServices::readFile(const QString &path)
{
    if (failingReads.contains(path))
        return {FileRead::Status::Failed, {}, failingReads.value(path)};
    if (!files.contains(path))
        return {FileRead::Status::Missing, {}, {}};
    return {FileRead::Status::Read, files.value(path), {}};
}

WriteOutcome RecordingServices::replaceFile(const QString &path, const QByteArray &bytes)
{
    if (failingWrites.contains(path))
        return WriteOutcome::failed(failingWrites.value(path));
    files.insert(path, bytes);
    writeLog.append(path);
    return WriteOutcome::success();
}

WriteOutcome RecordingServices::copyFile(const QString &from, const QString &to)
{
    const FileRead source = readFile(from);
    if (source.status == FileRead::Status::Missing)
        return WriteOutcome::failed(QStringLiteral("there is no file \"%1\"").arg(from));
    if (source.status == FileRead::Status::Failed)
        return WriteOutcome::failed(source.reason);
    return replaceFile(to, source.bytes);
}

} // namespace ostrane
