#pragma once

#include "runtime/services.h"
#include "store/entry_lines.h"
#include "store/list_file_codec.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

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

    // Tells that a file was saved without some of what the old one had: its owner, mode, ACL or
    // extended attributes, as `notKept` lists them.
    static Message notKeptMessage(const QString &path, const QStringList &notKept);

    QString listPath() const;
    QString backupPath() const;

    // The list file as Ostrane last read or wrote it.
    const QByteArray &knownBytes() const { return known_; }

    // Called with the bytes the list file is about to hold, before every save or restore replaces it.
    void setBeforeReplacing(std::function<void(const QByteArray &)> beforeReplacing)
    {
        beforeReplacing_ = std::move(beforeReplacing);
    }

    // The entry lines of the list file; none when there is no list file yet. What cannot be read
    // is reported to the user, and the file as it was found is kept before it is next replaced.
    LoadedList read();
    // The list file to read, and walk, on the thread that takes the program folder's lock: the
    // next read() then takes that walk, if the file it reads holds the very bytes walked.
    ReadAfterLock readAfterLock();

    // Replaces the list file with these entry lines and the closing empty line. With nothing new
    // to write (LeaveTheirs), a list file that holds those bytes already is left as it is, and so
    // is one another program changed or removed. A version found in its place that Ostrane did not
    // write is kept beside it, and the user told. On failure the result says, in a message for the
    // user, what the list file holds now.
    WriteOutcome write(const EntryLines &entries, IfChangedElsewhere ifChanged = IfChangedElsewhere::KeepBoth);

    // Copies the list file to the backup file. On failure the list file and the previous backup
    // are left as they were and the result says so in a message for the user.
    WriteOutcome backUp();

    // Puts the backup in place of the list file, for read() to load next, keeping a version of the
    // list file Ostrane did not write. On failure (no backup, or the copy fails) the result says
    // what the files hold, in a message for the user; with inPlace set, the list file holds the
    // backup all the same, and read() loads it.
    WriteOutcome restore();

private:
    QString pathOf(const QString &name) const;
    QString firstFreePath(const QString &suffix) const;
    void remember(const FileRead &file);
    void warnNotReadWhole(const QString &why);
    bool keepOriginal(QString *why);
    WriteOutcome replaceListFile(const QByteArray &bytes);
    ExpectedFile expectedListFile() const;
    void tellWhatTheSaveFound(const WriteOutcome &written);
    void tellChangedVersionKept(const QString &keptAs);
    void tellNotKept(const QString &path, const QStringList &notKept);
    WriteOutcome saveFailure(const QString &why) const;
    static WriteOutcome failure(const QString &what, const QString &why, const QString &leftAlone);
    static WriteOutcome unprovenSave(const QString &what, const QString &why);

    Services &services_;
    std::function<void(const QByteArray &)> beforeReplacing_;
    QString keepOriginalAs_;
    // The list file as Ostrane last read or wrote it, to see whether another program changed it.
    QByteArray known_;
    bool knownExists_ = false;
    // Whether the last save of the list file was proven on disk; if not, the next one writes and
    // syncs again even when the file holds the bytes already.
    bool proven_ = true;
    // The walk over the list file that the lock's thread makes, for the next read() to take.
    struct WalkedAhead {
        QByteArray bytes; // the very bytes walked, shared with the read that walked them
        DecodedList decoded;
        std::atomic<bool> done = false;
    };
    std::shared_ptr<WalkedAhead> walkedAhead_;
    static DecodedList walkOf(WalkedAhead *ahead, const QByteArray &bytes);
};

} // namespace ostrane
