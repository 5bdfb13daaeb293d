// Start-up and shut-down: the window is filled from storage when it is created and writes
// everything back when it is unloaded, whatever unloads it. A save that fails at close never
// throws the run's work away: the user chooses to try again, to close without saving, or to go
// back to the window.

#include "window/main_window.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QApplication>
#include <QScopeGuard>
#include <QSessionManager>

namespace ostrane {

void MainWindow::load()
{
    // Without its folder Ostrane cannot tell where the list file is, and reads or writes nothing.
    if (services_.programFolder().isEmpty()) {
        refuseToStart(tr("Ostrane cannot tell which folder it was started from, so it does not know where its "
                         "list file is. It closes without reading or writing anything."));
        return;
    }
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
    recoverInterruptedSaves();
    if (readListFileIntoList() == LoadedList::Outcome::Refused) {
        refuseToStart(QString());
        return;
    }
    // Read now, applied once the right master password is typed: a wrong one leaves it as it is.
    changeRecord_.findLeftBehind();
}

// What saves of an earlier run that was killed, or lost its machine, left beside the files: what
// holds nothing newer goes, a whole earlier version goes back where a file stands empty, and the
// rest is kept under names that say so, and named to the user.
void MainWindow::recoverInterruptedSaves()
{
    QStringList told;
    for (const QString &path : {listFile_.listPath(), listFile_.backupPath(), changeRecord_.path(),
                                services_.settingsLocation(kMasterPasswordSetting)}) {
        const InterruptedSaves found = services_.recoverInterruptedSaves(path);
        for (const QString &back : found.putBack)
            told.append(tr("\"%1\" was put back as \"%2\", which was missing.").arg(back, path));
        for (const QString &kept : found.kept)
            told.append(tr("\"%1\" is kept: it may hold something newer than \"%2\".").arg(kept, path));
        told.append(found.failures);
    }
    if (told.isEmpty())
        return;
    services_.showMessage(Message::exclamation(
        tr("Warning!"), tr("A save that an earlier run of Ostrane did not finish left files behind.\n\n%1")
                            .arg(told.join(QLatin1Char('\n')))));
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
    // Told to end by the session manager, which has heard of any failure already: nobody is asked
    // again, and the window always closes.
    const FailureQuestion ask =
        sessionEnding_ ? FailureQuestion([](const QString &) { return std::optional<SaveFailureChoice>(); })
                       : FailureQuestion(
                             [this](const QString &text) { return std::optional(services_.askAfterFailedSave(text)); });
    if (saveAll(ask) == SaveEnd::BackToWindow)
        return false;
    unloaded_ = true;
    return true;
}

// The desktop session is saved (a logout, a checkpoint): everything is stored before the session
// manager hears back, and the window stays open. A failed save is asked about only when the
// manager lets Ostrane talk to the user; otherwise, or when the user chooses Cancel, the manager
// is told that the save failed, and it decides.
void MainWindow::saveForSession(QSessionManager &manager)
{
    if (unloaded_ || unloading_ || !hasUnsavedWork())
        return;
    unloading_ = true;
    const auto done = qScopeGuard([this] { unloading_ = false; });
    const SaveEnd end = saveAll([&manager, this](const QString &text) -> std::optional<SaveFailureChoice> {
        if (!manager.allowsErrorInteraction())
            return std::nullopt;
        const SaveFailureChoice choice = services_.askAfterFailedSave(text);
        manager.release();
        return choice;
    });
    if (end == SaveEnd::BackToWindow || end == SaveEnd::NotAsked)
        manager.cancel();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The session manager's order to end reaches the application as a Quit from outside.
    if (watched == qApp && event->type() == QEvent::Quit && event->spontaneous())
        sessionEnding_ = true;
    return QWidget::eventFilter(watched, event);
}

// Stores the master password and writes the list file, asking `ask` what to do when a save fails.
MainWindow::SaveEnd MainWindow::saveAll(const FailureQuestion &ask)
{
    bool passwordStored = false;
    // While an earlier run's record waits for the right master password, the list file stays as
    // that record knows it.
    bool listStored = changeRecord_.waiting();
    for (;;) {
        QStringList failures;
        bool allInPlace = true; // every failed file holds the new content all the same
        if (!passwordStored) {
            const QString password = masterPasswordBox->text();
            const WriteOutcome stored = services_.writeSetting(kMasterPasswordSetting, password);
            passwordStored = stored.ok();
            if (!stored.notes.isEmpty()) {
                services_.showMessage(
                    ListFileStore::notKeptMessage(services_.settingsLocation(kMasterPasswordSetting), stored.notes));
            }
            if (passwordStored) {
                savedPassword_ = password;
            } else if (stored.inPlace) {
                failures.append(tr("The settings file \"%1\" now holds the master password, but %2.")
                                    .arg(services_.settingsLocation(kMasterPasswordSetting), stored.failure));
            } else {
                allInPlace = false;
                failures.append(tr("The master password could not be stored in \"%1\": %2. The settings file was "
                                   "left as it was.")
                                    .arg(services_.settingsLocation(kMasterPasswordSetting), stored.failure));
            }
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
            if (!listStored) {
                allInPlace = allInPlace && written.inPlace;
                failures.append(written.failure);
            }
        }
        if (failures.isEmpty()) {
            changeRecord_.discard();
            return SaveEnd::Saved;
        }
        if (!hasUnsavedWork()) {
            services_.showMessage(Message::critical(tr("Error!"), failures.join(QStringLiteral("\n\n"))));
            changeRecord_.discard();
            return SaveEnd::Saved;
        }
        const QString whatNow =
            allInPlace ? tr("What you changed in this window is in the files, but may not survive a power cut. "
                            "\"Try Again\" writes and syncs them again; \"Close Without Saving\" closes and leaves "
                            "them as they are now; \"Cancel\" goes back to the window.")
                       : tr("What you changed in this window is not all stored yet. Free some space or fix the "
                            "folder, then choose \"Try Again\"; \"Close Without Saving\" closes and leaves the files "
                            "as they are now; \"Cancel\" goes back to the window.");
        const std::optional<SaveFailureChoice> choice =
            ask(failures.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + whatNow);
        if (!choice)
            return SaveEnd::NotAsked;
        switch (*choice) {
        case SaveFailureChoice::TryAgain:
            continue;
        case SaveFailureChoice::CloseWithoutSaving:
            changeRecord_.discard();
            return SaveEnd::LeftAsTheyAre;
        case SaveFailureChoice::KeepOpen:
            return SaveEnd::BackToWindow;
        }
    }
}

void MainWindow::exit()
{
    close();
}

} // namespace ostrane
