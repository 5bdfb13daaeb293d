#pragma once

#include "runtime/services.h"
#include "store/entry_lines.h"

#include <QCoreApplication>
#include <QStringList>

namespace ostrane {

// The list file "Ostrane.dat" in the program folder, read into and written from the window's list.
// It never lets a save destroy what it did not write itself: a list file that was not read whole
// is kept under another name before it is replaced, and so is a list file that another program
// changed after it was read.
struct LoadedList {
    enum class Outcome {
        Whole,   // every line was read (or there is no list file yet)
        Partly,  // something could not be read; the user has been told
        Refused, // not a list file Ostrane may read or replace (a FIFO, a device, far too large);
                 // nothing was read and the user has been told
    };
    EntryLines entries; // in file order
    Outcome outcome = Outcome::Whole;
};

class ListFileStore {
    Q_DECLARE_TR_FUNCTIONS(ListFileStore)
public:
    static inline const QString kListFileName = QStringLiteral("Ostrane.dat");
    static inline const QString kBackupFileName = QStringLiteral("Ostrane.bak");

    // What a save does with a list file that another program changed after it was read.
    enum class IfChangedElsewhere {
        KeepBoth,    // keep that version beside it, tell the user, then write
        LeaveTheirs, // leave it as it is and write nothing: there is nothing new to write
    };

    explicit ListFileStore(Services &services);

    QString listPath() const;
    QString backupPath() const;

    // The entry lines of the list file; none when there is no list file yet. What cannot be read
    // is reported to the user, and the file as it was found is kept before it is next replaced.
    LoadedList read();

    // Replaces the list file with these entry lines and the closing empty line; a list file that
    // holds exactly those bytes already is left as it is. On failure the stored file is left as
    // it was and the result says so in a message for the user.
    WriteOutcome write(const EntryLines &entries, IfChangedElsewhere ifChanged = IfChangedElsewhere::KeepBoth);

    // Copies the list file to the backup file. On failure the list file and the previous backup
    // are left as they were and the result says so in a message for the user.
    WriteOutcome backUp();

    // Copies the backup file over the list file, for read() to load next. On failure (no backup,
    // or the copy fails) both files are left as they were and the result says so in a message
    // for the user.
    WriteOutcome restore();

private:
    struct Prepared {
        WriteOutcome outcome;     // a failure: nothing may be replaced
        bool leaveAsItIs = false; // holds the new bytes already, or changed elsewhere and the caller has nothing new
        QString changedVersionKeptAs; // where another program's version was kept
    };

    QString pathOf(const QString &name) const;
    QString firstFreePath(const QString &suffix) const;
    void remember(const FileRead &file);
    void warnNotReadWhole(const QString &why);
    Prepared keepWhatIsStored(IfChangedElsewhere ifChanged, const QByteArray *newBytes);
    static Prepared refused(const QString &why);
    void tellChangedVersionKept(const QString &keptAs);
    WriteOutcome saveFailure(const QString &why) const;
    static WriteOutcome failure(const QString &what, const QString &why, const QString &leftAlone);

    Services &services_;
    QString keepOriginalAs_;
    // The list file as Ostrane last read or wrote it, to see whether another program changed it.
    QByteArray known_;
    bool knownExists_ = false;
};

} // namespace ostrane
