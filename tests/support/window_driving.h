#pragma once

#include "runtime/services.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>
#include <QPushButton>
#include <QTest>

// Drives MainWindow the way a user does: typing into boxes, clicking buttons and list items.
namespace windowdriving {

inline void showUnlocked(ostrane::MainWindow &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.loginScreen->setVisible(false);
}

inline void typeEntry(ostrane::MainWindow &window, const QString &program, const QString &user, const QString &password)
{
    window.programBox->setText(program);
    window.userBox->setText(user);
    window.passwordBox->setText(password);
}

inline void addEntry(ostrane::MainWindow &window, const QString &program, const QString &user, const QString &password)
{
    typeEntry(window, program, user, password);
    QTest::mouseClick(window.addButton, Qt::LeftButton);
}

// Clicks the item at `row` the way the mouse does; the window must be shown.
inline void clickItem(ostrane::MainWindow &window, int row)
{
    ostrane::SortedListBox *list = window.entryList;
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The one message shown is an "Error!" box, critical, whose text holds each of the given words.
template <typename RecordingMessages> void verifyOneError(const RecordingMessages &services, const QStringList &said)
{
    QCOMPARE(services.messages.size(), 1);
    const ostrane::Message error = services.messages.first();
    QCOMPARE(error.title, QStringLiteral("Error!"));
    QCOMPARE(error.style, ostrane::Message::Style::Critical);
    for (const QString &words : said)
        QVERIFY2(error.text.contains(words), qPrintable(words + " not in: " + error.text));
}

} // namespace windowdriving
