#pragma once

#include "runtime/services.h"
#include "window/form1.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>
#include <QPushButton>
#include <QTest>

// Drives Form1 the way a user does: typing into boxes, clicking buttons and list items.
namespace formdriving {

inline void showUnlocked(ostrane::Form1 &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.Frame2->setVisible(false);
}

inline void typeEntry(ostrane::Form1 &form, const QString &program, const QString &user, const QString &password)
{
    form.Text1->setText(program);
    form.Text9->setText(user);
    form.Text2->setText(password);
}

inline void addEntry(ostrane::Form1 &form, const QString &program, const QString &user, const QString &password)
{
    typeEntry(form, program, user, password);
    QTest::mouseClick(form.Command1, Qt::LeftButton);
}

// Clicks the item at `row` the way the mouse does; the form must be shown.
inline void clickItem(ostrane::Form1 &form, int row)
{
    ostrane::SortedListBox *list = form.lstMain;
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

} // namespace formdriving
