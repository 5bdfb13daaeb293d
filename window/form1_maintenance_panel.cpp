// The maintenance panel: back the list up to the backup file, or restore it from there.

#include "window/form1.h"

#include "window/sorted_list_box.h"

#include <QFrame>

namespace ostrane {

void Form1::Command11_Click()
{
    Frame3->setVisible(!Frame3->isVisible());
}

void Form1::Command9_Click()
{
    const QStringList entries = lstMain->items();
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
    Frame3->setVisible(false);
}

void Form1::Command10_Click()
{
    if (const WriteOutcome restored = listFile_.restore(); !restored.ok()) {
        services_.showMessage(Message::critical(tr("Error!"), restored.failure));
        return;
    }
    lstMain->Clear();
    // A restored list file that could not be read whole was reported by the read instead.
    if (readListFileIntoList() == LoadedList::Outcome::Whole) {
        services_.showMessage(
            Message::information(QStringLiteral("Success!"), QStringLiteral("Password List has been restored!")));
    }
    Frame3->setVisible(false);
}

} // namespace ostrane
