// The entry commands: add an entry, choose one to see its password, delete it, copy the password.

#include "window/main_window.h"

#include "core/entry_encoding.h"
#include "core/entry_line.h"
#include "core/list_file.h"
#include "store/text_view.h"
#include "window/screen_reader_notice.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"
#include "window/unstorable_entry_message.h"

#include <QPushButton>

namespace ostrane {

void MainWindow::addEntry()
{
    if (programBox->text().isEmpty()) {
        services_.showMessage(Message::critical(
            QStringLiteral("Error!"), QStringLiteral("Program Name box is blank please enter a value in both boxes!")));
        return;
    }
    if (passwordBox->text().isEmpty()) {
        services_.showMessage(Message::critical(
            QStringLiteral("Error!"), QStringLiteral("Password box is blank please enter a value in both boxes!")));
        return;
    }
    if (const auto count = std::size_t(entryList->count()); count >= kMaxEntries) {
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
    const QString program = programBox->text();
    const QString user = userBox->text();
    const QString password = passwordBox->text();
    const QString entryLine = qStringOf(composeEntryLine(viewOf(program), viewOf(user), viewOf(password)));
    if (const auto why = whyUnstorable(viewOf(entryLine))) {
        services_.showMessage(Message::critical(
            QStringLiteral("Error!"),
            unstorableEntryMessage(*why, int(program.size()), int(user.size()), int(password.size()))));
        return;
    }
    entryList->insertSorted(entryLine);
    changeRecord_.recordAdded(entryLine);
    programBox->clear();
    passwordBox->clear();
    userBox->clear();
    programBox->setFocus(Qt::OtherFocusReason);
    deleteButton->setEnabled(false);
    notice->say(tr("Entry added."));
}

void MainWindow::deleteChosenEntry()
{
    const int chosen = entryList->chosenRow();
    if (chosen == -1)
        return; // nothing is chosen, so there is nothing to delete
    changeRecord_.recordDeleted(entryList->entryAt(chosen));
    entryList->removeAt(chosen);
    hiddenEncryptedBox->clear();
    chosenPasswordBox->clear();
    // The focus goes to the list rather than on to the next button when "Delete" disables itself:
    // a second Space must not press "Exit". With the list behind the options panel, the program
    // box takes it.
    (entryList->isVisible() ? static_cast<QWidget *>(entryList) : programBox)->setFocus(Qt::OtherFocusReason);
    deleteButton->setEnabled(false);
    notice->say(tr("Entry deleted."));
}

void MainWindow::copyChosenPassword()
{
    services_.setSecretClipboardText(chosenPasswordBox->text());
    notice->say(tr("Password copied."));
}

void MainWindow::showChosenEntry()
{
    const int chosen = entryList->chosenRow();
    if (chosen == -1)
        return;
    chosenPasswordBox->setText(qStringOf(lastField(viewOf(entryList->entryAt(chosen)), u" ").last));
    deleteButton->setEnabled(true);
}

} // namespace ostrane
