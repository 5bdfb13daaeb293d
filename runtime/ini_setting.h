#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// One value written into the text of an INI settings file, in the form QSettings reads back
// exactly, with every other line of the file (other keys, sections, comments) kept byte for byte.
// The settings are written this way, and not through QSettings, so that the file is replaced
// only through the program's own checked, synced write: QSettings' own save neither reports a
// full disk nor needs less than a lock file beside the settings.
namespace ostrane {

// `file` with `key` in `section` set to `value`: an existing line of that key is replaced where
// it stands, with its own line end (every other line of that key in every section of that name is
// dropped, so the value read back is this one and no old value stays in the file); otherwise the
// key is added at the end of the section, or a new section at the end, with the line ends the
// file uses. A leading UTF-8 byte order mark is kept. Section and key must be plain names
// (letters and digits).
QByteArray iniWithValue(QByteArrayView file, QStringView section, QStringView key, QStringView value);

// The value as QSettings writes a string: as it is when nothing in it needs care, otherwise
// quoted, with backslash escapes.
QByteArray iniQuotedValue(QStringView value);

} // namespace ostrane
