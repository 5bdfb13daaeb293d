#pragma once

#include "runtime/services.h"

namespace ostrane {

// The services on a real desktop: QMessageBox, QClipboard, QSettings (an INI file in the user's
// configuration folder) and QSaveFile.
class QtServices final : public Services {
public:
    void showMessage(const Message &message) override;
    void setSecretClipboardText(const QString &text) override;
    bool openUrl(const QUrl &url) override;
    QString readSetting(const SettingKey &key, const QString &defaultValue) override;
    WriteOutcome writeSetting(const SettingKey &key, const QString &value) override;
    QString settingsLocation(const SettingKey &key) const override;
    QString programFolder() const override;
    bool fileExists(const QString &path) override;
    FileRead readFile(const QString &path) override;
    WriteOutcome replaceFile(const QString &path, const QByteArray &bytes) override;
    WriteOutcome copyFile(const QString &from, const QString &to) override;
};

} // namespace ostrane
