#pragma once

#include "runtime/services.h"

#include <QCoreApplication>
#include <QStringList>

namespace ostrane {

// The list file "Ostrane.dat" in the program folder, read into and written from the window's list.
// It tells the user about every failure itself, and never lets a save destroy what a load could
// not read: a list file that was not read whole is kept under another name before it is replaced.
class ListFileStore {
    Q_DECLARE_TR_FUNCTIONS(ListFileStore)
public:
    static inline const QString kListFileName = QStringLiteral("Ostrane.dat");

    explicit ListFileStore(Services &services);

    QString listPath() const;

    // The entry lines of the list file in file order; none when there is no list file yet.
    QStringList read();

    // Replaces the list file with these entry lines and the closing empty line. On failure the
    // user is told why, the stored file is left as it was, and the result is false.
    bool write(const QStringList &entries);

    // Where the list file as it was found will be kept before it is next replaced, or empty.
    QString pendingKeepPath() const { return keepOriginalAs_; }

private:
    QString pathOf(const QString &name) const;
    QString firstFreeKeepPath() const;
    void warnNotReadWhole(const QString &why);
    bool keepOriginal();
    void reportWriteFailure(const QString &why);

    Services &services_;
    QString keepOriginalAs_;
};

} // namespace ostrane
