#pragma once

#include <QString>
#include <QTest>

// Entry lines as "Add" composes them and the password a click on them shows: one table for the
// core's entry line and for the window's add, choose and copy.
namespace entrylinecases {

// Columns: program, user, password, line, shown password. With `withBlankFields`, also the rows
// that "Add" refuses for a blank program name or password.
inline void addRows(bool withBlankFields)
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");

    const auto row = [](const char *name, const QString &program, const QString &user, const QString &password,
                        const QString &line,
                        const QString &shown) { QTest::newRow(name) << program << user << password << line << shown; };
    row("three fields", "Mail", "admin", "s3cret", "Mail : admin : s3cret", "s3cret");
    row("empty user name", "Mail", "", "pw", "Mail :  : pw", "pw");
    row("password of two words", "Bank", "me", "open sesame", "Bank : me : open sesame", "sesame");
    row("password ending in a space", "Bank", "me", "pw ", "Bank : me : pw ", "");
    row("spaces and separators in other fields", "My : Mail box", "a b : c", "pw", "My : Mail box : a b : c : pw",
        "pw");
    row("password holding the separator", "A", "u", "x : y", "A : u : x : y", "y");
    if (withBlankFields)
        row("nothing typed in the fields", "", "", "", " :  : ", "");
}

} // namespace entrylinecases
