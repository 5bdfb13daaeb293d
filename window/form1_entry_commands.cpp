// The entry commands: add an entry, choose one to see its password, delete it, copy the password.

#include "window/form1.h"

#include "core/entry_encoding.h"
#include "core/entry_line.h"
#include "core/list_file.h"
#include "store/text_view.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"
#include "window/unstorable_entry_message.h"

#include <QPushButton>

namespace ostrane {

// Adds a new entry only when a program name and a password are given; the user name may be empty.
// The entry is refused if the list is already full or if its line cannot be stored.
void Form1::Command1_Click()
{
    if (Text1->text().isEmpty()) {
        services_.showMessage(Message::critical(
            QStringLiteral("Error!"), QStringLiteral("Program Name box is blank please enter a value in both boxes!")));
        return;
    }
    if (Text2->text().isEmpty()) {
        services_.showMessage(Message::critical(
            QStringLiteral("Error!"), QStringLiteral("Password box is blank please enter a value in both boxes!")));
        return;
    }
    if (const auto count = std::size_t(lstMain->ListCount()); count >= kMaxEntries) {
        // The user must delete enough entries to bring the list one below kMaxEntries. At exactly
        // kMaxEntries the surplus is 1 and the singular text is used; at kMaxEntries + 2 it asks
        // for 3.
        const auto surplus = qulonglong(count - kMaxEntries + 1);
        services_.showMessage(Message::critical(
            QStringLiteral("Error!"),
            tr("The list holds %L1 entries. A list file can hold at most %L2, so that every program that reads "
               "it can read it whole; no more can be added. %3")
                .arg(qulonglong(count))
                .arg(qulonglong(kMaxEntries))
                .arg(surplus == 1 ? tr("Please delete an entry before adding another.")
                                  : tr("Please delete %L1 entries before adding another.").arg(surplus))));
        return;
    }
    varProgram = Text1->text();
    varPassword = Text2->text();
    varUser = Text9->text();
    const QString program = varProgram.toString();
    const QString user = varUser.toString();
    const QString password = varPassword.toString();
    // The three fields are joined into one line first. The length and content checks that follow
    // apply to that whole line.
    const QString entryLine = qStringOf(composeEntryLine(viewOf(program), viewOf(user), viewOf(password)));
    if (const auto why = whyUnstorable(viewOf(entryLine))) {
        services_.showMessage(Message::critical(
            QStringLiteral("Error!"),
            unstorableEntryMessage(*why, int(program.size()), int(user.size()), int(password.size()))));
        return;
    }
    lstMain->AddItem(entryLine);
    Text1->clear();
    Text2->clear();
    Text9->clear();
    // The focus returns to the program box, ready for the next entry.
    Text1->setFocus(Qt::OtherFocusReason);
    // Delete stays disabled until lstMain_Click enables it again when an entry is chosen.
    Command2->setEnabled(false);
}

void Form1::Command2_Click()
{
    const int chosen = lstMain->ListIndex();
    // An index of -1 means no entry is chosen.
    if (chosen == -1)
        return; // nothing is chosen, so there is nothing to delete
    lstMain->RemoveItem(chosen);
    txtEncrypted->clear();
    // Both boxes that showed the deleted entry's password are emptied, so it does not stay on
    // screen.
    Text10->clear();
    Command2->setEnabled(false);
}

void Form1::Command3_Click()
{
    // Copies whatever Text10 shows, including an empty text when no entry is chosen.
    services_.setSecretClipboardText(Text10->text());
}

void Form1::lstMain_Click()
{
    const int chosen = lstMain->ListIndex();
    if (chosen == -1)
        return;
    // With a space as the separator, Text10 gets the line's last space-separated field, and the
    // text before it is discarded.
    QString separator = QStringLiteral(" ");
    Text10->setText(dhLastWord(lstMain->List(chosen), separator));
    Command2->setEnabled(true);
}

QString Form1::dhLastWord(QString strText, QString &strRest)
{
    const LastField field = lastField(viewOf(strText), viewOf(strRest));
    // The caller's separator argument is overwritten with the text that comes before the last
    // field.
    strRest = qStringOf(field.rest);
    return qStringOf(field.last);
}

} // namespace ostrane
