#pragma once

#include "runtime/services.h"

#include <QCoreApplication>
#include <QStringList>

namespace ostrane {

// The list file "Ostrane.dat" in the program folder, read into and written from the window's list.
// It tells the user about every failure itself, and never lets a save destroy what a load could
// not read: a list file that was not read whole is kept under another name before it is replaced.
struct LoadedList {
    QStringList entries; // in file order
    bool whole = true;   // false when something could not be read; the user has been told
};

class ListFileStore {
    Q_DECLARE_TR_FUNCTIONS(ListFileStore)
public:
    static inline const QString kListFileName = QStringLiteral("Ostrane.dat");
    static inline const QString kBackupFileName = QStringLiteral("Ostrane.bak");

    explicit ListFileStore(Services &services);

    QString listPath() const;
    QString backupPath() const;

    // The entry lines of the list file; none when there is no list file yet. What cannot be read is
    // reported to the user, and the file as it was found is kept before it is next replaced.
    LoadedList read();

    // Replaces the list file with these entry lines and the closing empty line. On failure the
    // user is told why, the stored file is left as it was, and the result is false.
    bool write(const QStringList &entries);

    // Copies the list file to the backup file. On failure the user is told why, the list file and
    // the previous backup are left as they were, and the result is false.
    bool backUp();

    // Copies the backup file over the list file, for read() to load next. On failure (no backup,
    // or the copy fails) the user is told why, both files are left as they were, and the result is
    // false.
    bool restore();

private:
    QString pathOf(const QString &name) const;
    QString firstFreeKeepPath() const;
    void warnNotReadWhole(const QString &why);
    WriteOutcome keepOriginal();
    void reportWriteFailure(const QString &why);
    void reportFailure(const QString &what, const QString &why, const QString &leftAlone);

    Services &services_;
    QString keepOriginalAs_;
};

} // namespace ostrane
