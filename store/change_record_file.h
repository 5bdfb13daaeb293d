#pragma once

#include "core/change_record.h"
#include "runtime/services.h"

#include <QCoreApplication>
#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

namespace ostrane {

class ListFileStore;

// The record of a run's changes beside the list file, "Ostrane.dat.changes": every change the
// user makes is added to it at once, so that a run that ends badly (killed, its display gone,
// the power cut) gives them back at the next start. The list file and the settings are still
// written only at close, backup and restore. Entries are held as the list file holds them, the
// master password as the settings file holds it, in a file only its owner may read. The record
// goes once what it holds is stored.
class ChangeRecordFile {
    Q_DECLARE_TR_FUNCTIONS(ChangeRecordFile)
public:
    static inline const QString kFileName = QStringLiteral("Ostrane.dat.changes");
    // A record is never read past this size: no run's changes come near it.
    static constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;

    ChangeRecordFile(Services &services, const ListFileStore &listFile);

    QString path() const;

    // At start, once the program folder is Ostrane's: reads what an earlier run left, and changes
    // nothing, so a start that ends at the lock screen leaves it for the next.
    void findLeftBehind();
    // An earlier run's record waits to be recovered.
    bool waiting() const { return found_.has_value(); }

    // What came back of an earlier run.
    struct Recovery {
        enum class Found {
            Nothing,
            Whole,
            CutShort,           // its changes up to the damage
            Unreadable,         // nothing could be taken from it; kept aside
            ForAnotherListFile, // made to a list file that is no longer there; kept aside
            Unusable,           // it could not be read at all (not a file, an error); left where it is
        };
        struct EntryChange {
            bool added = true; // otherwise deleted
            QString entryLine;
        };
        Found found = Found::Nothing;
        std::vector<EntryChange> entryChanges; // in the order they were made
        int unreadableEntries = 0;
        std::optional<QString> masterPassword;
        QDateTime endedAt; // the time of its last change
        QString keptAs;    // where the record as found is kept
        QString problem;   // what went wrong keeping it aside, reading it or going on with it
    };
    // What the record an earlier run left gives back to a window holding the list file of these
    // bytes. The record then goes on recording this run, after the changes it gave back.
    Recovery recover(const QByteArray &listFileBytes);

    // What the window says of a recovery, once it has applied it: how many entries were added
    // and deleted, and how many deletions found no such entry. Nothing when there is nothing to say.
    struct Applied {
        int added = 0;
        int deleted = 0;
        int notFound = 0;
        bool masterPassword = false;
    };
    std::optional<Message> recoveryMessage(const Recovery &recovery, const Applied &applied) const;

    // This run's changes, recorded before the command returns.
    void recordAdded(const QString &entryLine);
    void recordDeleted(const QString &entryLine);
    void recordMasterPassword(const QString &password);
    // Before the list file is replaced with these bytes: the changes recorded so far are in it
    // once that save is done.
    void recordListFileWrite(const QByteArray &listFileBytes);

    // What the record holds is stored, or the user chose to close without storing it: it goes.
    void discard();

private:
    enum class Failure { Told, Untold };
    void record(ChangeKind kind, std::string bytes, SyncWhen when, Failure failure = Failure::Told);
    void tellNotRecorded(const QString &why);
    static QString when(const QDateTime &at);

    Services &services_;
    const ListFileStore &listFile_;
    // The record an earlier run left, as read at start.
    std::optional<FileRead> found_;
    // The record as it stands in the file, once this run has one.
    std::string bytes_;
    bool onDisk_ = false;  // the file holds bytes_ exactly
    bool created_ = false; // this run made the file (or took over the earlier run's)
    // Why this run records nothing: the name is taken by something that must be left as it is.
    QString blocked_;
    bool told_ = false; // the user heard that changes are not recorded, since the last that was
};

} // namespace ostrane
