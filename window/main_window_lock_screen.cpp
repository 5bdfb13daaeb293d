// The lock screen: the right master password removes it for the rest of the run; a wrong one
// ends the program through the normal shut-down.

#include "window/main_window.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>

namespace ostrane {

void MainWindow::unlock()
{
    if (loginPasswordBox->text() != masterPasswordBox->text()) {
        services_.showMessage(
            Message::exclamation(QStringLiteral("Wrong Password"),
                                 QStringLiteral("You have entered the wrong password! Ostrane will now shut down.")));
        close();
        return;
    }
    loginScreen->setVisible(false);
    announceUnlocked();
    // The button that had the focus is gone with the login screen; the list comes next in the
    // tab order.
    entryList->setFocus(Qt::OtherFocusReason);
    recoverRecordedChanges();
}

// What an earlier run recorded and did not save comes back into the window, in the order it was
// made, and the user hears what came back; it is saved at close like any change.
void MainWindow::recoverRecordedChanges()
{
    if (!changeRecord_.waiting())
        return;
    const ChangeRecordFile::Recovery recovery = changeRecord_.recover(listFile_.knownBytes());
    ChangeRecordFile::Applied applied;
    for (const ChangeRecordFile::Recovery::EntryChange &change : recovery.entryChanges) {
        if (change.added) {
            entryList->insertSorted(change.entryLine);
            ++applied.added;
        } else if (const int row = entryList->rowOf(change.entryLine); row >= 0) {
            entryList->removeAt(row);
            ++applied.deleted;
        } else {
            ++applied.notFound;
        }
    }
    if (recovery.masterPassword && *recovery.masterPassword != masterPasswordBox->text()) {
        masterPasswordBox->setText(*recovery.masterPassword);
        applied.masterPassword = true;
    }
    if (const std::optional<Message> told = changeRecord_.recoveryMessage(recovery, applied))
        services_.showMessage(*told);
}

} // namespace ostrane
