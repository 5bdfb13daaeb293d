#include "runtime/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QSaveFile>
#include <QSettings>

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

QSettings openSettings(const SettingKey &key)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, key.application);
}

// QSettings writes through QSaveFile, which keeps an existing file's permissions; so a settings
// file that does not exist yet is first created empty and private, before any secret goes in.
WriteOutcome createPrivateFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return WriteOutcome::success();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return WriteOutcome::failed(QObject::tr("cannot create the folder \"%1\"").arg(QFileInfo(path).absolutePath()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(kOwnerOnly))
        return WriteOutcome::failed(file.errorString());
    return WriteOutcome::success();
}

} // namespace

QtServices::QtServices(QString programFolder) : programFolder_(std::move(programFolder)) {}

QString QtServices::injectedFault(const QString &path, WriteStep step, int index) const
{
    return faultHook_ ? faultHook_(path, step, index) : QString();
}

void QtServices::showMessage(const Message &message)
{
    QMessageBox box(iconFor(message.style), message.title, message.text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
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

QString QtServices::readSetting(const SettingKey &key, const QString &defaultValue)
{
    QSettings settings = openSettings(key);
    settings.beginGroup(key.section);
    return settings.value(key.key, defaultValue).toString();
}

WriteOutcome QtServices::writeSetting(const SettingKey &key, const QString &value)
{
    QSettings settings = openSettings(key);
    if (auto created = createPrivateFile(settings.fileName()); !created.ok())
        return created;
    settings.beginGroup(key.section);
    settings.setValue(key.key, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return WriteOutcome::failed(QObject::tr("the settings file could not be written"));
    return WriteOutcome::success();
}

QString QtServices::settingsLocation(const SettingKey &key) const
{
    return openSettings(key).fileName();
}

QString QtServices::programFolder() const
{
    return programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
}

bool QtServices::fileExists(const QString &path)
{
    return QFileInfo::exists(path);
}

FileRead QtServices::readFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        return {FileRead::Status::Missing, {}, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {FileRead::Status::Failed, {}, file.errorString()};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {FileRead::Status::Failed, {}, file.errorString()};
    return {FileRead::Status::Read, bytes, {}};
}

WriteOutcome QtServices::replaceFile(const QString &path, const QByteArray &bytes)
{
    const bool existed = QFileInfo::exists(path);
    if (const QString fault = injectedFault(path, WriteStep::Open, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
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
        const QByteArrayView chunk = QByteArrayView(bytes).sliced(offset, qMin(kWriteChunk, bytes.size() - offset));
        if (file.write(chunk.data(), chunk.size()) != chunk.size())
            return fail(file.errorString());
    }
    if (const QString fault = injectedFault(path, WriteStep::Commit, 0); !fault.isEmpty())
        return fail(fault);
    if (!file.commit())
        return WriteOutcome::failed(file.errorString());
    return WriteOutcome::success();
}

WriteOutcome QtServices::copyFile(const QString &from, const QString &to)
{
    if (const QString fault = injectedFault(to, WriteStep::ReadSource, 0); !fault.isEmpty())
        return WriteOutcome::failed(fault);
    const FileRead source = readFile(from);
    switch (source.status) {
    case FileRead::Status::Missing:
        return WriteOutcome::failed(QObject::tr("there is no file \"%1\"").arg(from));
    case FileRead::Status::Failed:
        return WriteOutcome::failed(QObject::tr("\"%1\" could not be read: %2").arg(from, source.reason));
    case FileRead::Status::Read:
        break;
    }
    return replaceFile(to, source.bytes);
}

} // namespace ostrane
