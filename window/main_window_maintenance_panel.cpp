// The maintenance panel: back the list up to the backup file, or restore it from there.

#include "window/main_window.h"

#include "window/sorted_list_box.h"

#include <QFrame>

namespace ostrane {

void MainWindow::toggleMaintenancePanel()
{
    maintenancePanel->setVisible(!maintenancePanel->isVisible());
}

void MainWindow::backUpList()
{
    const EntryLines entries = entryList->entries();
    WriteOutcome done = listFile_.write(entries);
    if (done.ok()) {
        savedEntries_ = entries;
        done = listFile_.backUp();
    }
    if (!done.ok()) {
        // The panel stays open, so the user can try again.
        services_.showMessage(Message::critical(tr("Error!"), done.failure));
        return;
    }
    services_.showMessage(
        Message::information(QStringLiteral("Success!"), QStringLiteral("Password List has been backed up!")));
    maintenancePanel->setVisible(false);
}

void MainWindow::restoreList()
{
    const WriteOutcome restored = listFile_.restore();
    if (!restored.ok() && !restored.inPlace) {
        services_.showMessage(Message::critical(tr("Error!"), restored.failure));
        return;
    }
    // The list file holds the backup now, also when that is not yet proven on disk: the window
    // shows what it holds, and the next save writes and syncs it again.
    entryList->clear();
    const LoadedList::Outcome read = readListFileIntoList();
    if (!restored.ok()) {
        services_.showMessage(Message::critical(tr("Error!"), restored.failure));
    } else if (read == LoadedList::Outcome::Whole) {
        // A restored list file that could not be read whole was reported by the read instead.
        services_.showMessage(
            Message::information(QStringLiteral("Success!"), QStringLiteral("Password List has been restored!")));
    }
    maintenancePanel->setVisible(false);
}

} // namespace ostrane
