// Start-up and shut-down: the window is filled from storage when it is created and writes
// everything back when it is unloaded, whatever unloads it.

#include "window/form1.h"

#include "window/sorted_list_box.h"
#include "window/text_box.h"

namespace ostrane {

void Form1::Form_Load()
{
    Text3->setText(services_.readSetting(kMasterPasswordSetting, QString()));
    readListFileIntoList();
}

// Adds the list file's entries to the list; false when it could not be read whole, which the
// user has then been told.
bool Form1::readListFileIntoList()
{
    const LoadedList loaded = listFile_.read();
    lstMain->AddItems(loaded.entries);
    strLine = loaded.entries.value(loaded.entries.size() - 1);
    return loaded.whole;
}

void Form1::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    const WriteOutcome stored = services_.writeSetting(kMasterPasswordSetting, Text3->text());
    if (!stored.ok()) {
        services_.showMessage(Message::critical(
            tr("Error!"), tr("The master password could not be stored in \"%1\": %2.")
                              .arg(services_.settingsLocation(kMasterPasswordSetting), stored.failure)));
    }
    listFile_.write(lstMain->items());
}

void Form1::Command4_Click()
{
    close();
}

} // namespace ostrane
