#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// List file bytes worked out independently of the code under test: each Latin-1 character's code
// XORed with its position from 1, lines ended by CR LF, then the closing empty line.
inline QByteArray storedLine(const QString &entry)
{
    QByteArray bytes = entry.toLatin1();
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((unsigned char)bytes[i] ^ (i + 1));
    return bytes;
}

inline QByteArray listFileOf(const QStringList &entries)
{
    QByteArray file;
    for (const QString &entry : entries)
        file += storedLine(entry) + "\r\n";
    return file + "\r\n";
}
