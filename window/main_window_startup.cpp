// Start-up and shut-down: the window is filled from storage when it is created and writes
// everything back when it is unloaded, whatever unloads it. A save that fails at close never
// throws the run's work away: the user chooses to try again, to close without saving, or to go
// back to the window.

#include "window/main_window.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QScopeGuard>

namespace ostrane {

void MainWindow::load()
{
    // Nothing is read while another copy has the list open: it would write over this copy's work.
    if (const FolderLock lock = services_.lockProgramFolder(); lock.state == FolderLock::State::HeldByAnother) {
        refuseToStart(tr("Ostrane is already open with the list in \"%1\" (%2).\n\n"
                         "Use the window that is open, or close it first.")
                          .arg(services_.programFolder(), lock.detail));
        return;
    }
    // A settings file that cannot be read must never be taken for one without a master password.
    const SettingRead stored = services_.readSetting(kMasterPasswordSetting, QString());
    if (!stored.ok()) {
        refuseToStart(tr("The master password could not be read from \"%1\": %2.\n\n"
                         "Ostrane closes without changing anything.")
                          .arg(services_.settingsLocation(kMasterPasswordSetting), stored.failure));
        return;
    }
    masterPasswordBox->setText(stored.value);
    savedPassword_ = stored.value;
    if (readListFileIntoList() == LoadedList::Outcome::Refused)
        refuseToStart(QString());
}

// The user has been told why (`why`, unless the list file store told it already); nothing was
// read or will be written, and the program ends.
void MainWindow::refuseToStart(const QString &why)
{
    if (!why.isEmpty())
        services_.showMessage(Message::critical(tr("Error!"), why));
    startRefused_ = true;
    unloaded_ = true;
}

// Adds the list file's entries to the list and says whether it was read whole; anything else has
// been told to the user.
LoadedList::Outcome MainWindow::readListFileIntoList()
{
    LoadedList loaded = listFile_.read();
    entryList->insertAllSorted(std::move(loaded.entries));
    savedEntries_ = entryList->entries();
    return loaded.outcome;
}

bool MainWindow::hasUnsavedWork() const
{
    return masterPasswordBox->text() != savedPassword_ || entryList->entries() != savedEntries_;
}

bool MainWindow::unload()
{
    if (unloaded_)
        return true;
    // A second close request (a signal, say) while the user answers a failed save waits for that
    // answer.
    if (unloading_)
        return false;
    unloading_ = true;
    const auto done = qScopeGuard([this] { unloading_ = false; });
    if (!saveAtUnload())
        return false;
    unloaded_ = true;
    return true;
}

// Stores the master password and writes the list file; false when a save failed and the user
// chose to go back to the window.
bool MainWindow::saveAtUnload()
{
    bool passwordStored = false;
    bool listStored = false;
    for (;;) {
        QStringList failures;
        if (!passwordStored) {
            const QString password = masterPasswordBox->text();
            const WriteOutcome stored = services_.writeSetting(kMasterPasswordSetting, password);
            passwordStored = stored.ok();
            if (passwordStored)
                savedPassword_ = password;
            else
                failures.append(tr("The master password could not be stored in \"%1\": %2.")
                                    .arg(services_.settingsLocation(kMasterPasswordSetting), stored.failure));
        }
        if (!listStored) {
            const EntryLines entries = entryList->entries();
            // A list file another program changed is left to it when this window changed nothing.
            const WriteOutcome written =
                listFile_.write(entries, entries == savedEntries_ ? ListFileStore::IfChangedElsewhere::LeaveTheirs
                                                                  : ListFileStore::IfChangedElsewhere::KeepBoth);
            listStored = written.ok();
            if (listStored)
                savedEntries_ = entries;
            else
                failures.append(written.failure);
        }
        if (failures.isEmpty())
            return true;
        if (!hasUnsavedWork()) {
            services_.showMessage(Message::critical(tr("Error!"), failures.join(QStringLiteral("\n\n"))));
            return true;
        }
        switch (services_.askAfterFailedSave(
            failures.join(QStringLiteral("\n\n")) +
            tr("\n\nWhat you changed in this window is not stored yet. Free some space or fix the folder, then "
               "choose \"Try Again\"; \"Close Without Saving\" leaves the stored files as they are; "
               "\"Cancel\" goes back to the window."))) {
        case SaveFailureChoice::TryAgain:
            continue;
        case SaveFailureChoice::CloseWithoutSaving:
            return true;
        case SaveFailureChoice::KeepOpen:
            return false;
        }
    }
}

void MainWindow::exit()
{
    close();
}

} // namespace ostrane
