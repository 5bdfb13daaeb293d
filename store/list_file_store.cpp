#include "store/list_file_store.h"

#include "core/entry_encoding.h"
#include "store/list_file_codec.h"
#include "store/text_view.h"

#include <vector>

namespace ostrane {

namespace {

QString describeUnread(const std::vector<UnreadLine> &unread)
{
    if (unread.size() == 1) {
        return ListFileStore::tr("line %1 is longer than %2 characters")
            .arg(unread.front().lineNumber)
            .arg(kMaxEntryLength);
    }
    return ListFileStore::tr("%1 lines are longer than %2 characters (the first is line %3)")
        .arg(unread.size())
        .arg(kMaxEntryLength)
        .arg(unread.front().lineNumber);
}

} // namespace

ListFileStore::ListFileStore(Services &services) : services_(services) {}

QString ListFileStore::pathOf(const QString &name) const
{
    return services_.programFolder() + QLatin1Char('/') + name;
}

QString ListFileStore::listPath() const
{
    return pathOf(kListFileName);
}

QString ListFileStore::backupPath() const
{
    return pathOf(kBackupFileName);
}

void ListFileStore::remember(const FileRead &file)
{
    known_ = file.bytes;
    knownExists_ = file.status != FileRead::Status::Missing;
}

LoadedList ListFileStore::read()
{
    const FileRead file = services_.readFile(listPath(), kMaxListFileBytes);
    remember(file);
    switch (file.status) {
    case FileRead::Status::Missing:
        return {};
    case FileRead::Status::NotAFile:
    case FileRead::Status::TooLarge:
        services_.showMessage(Message::critical(
            tr("Error!"),
            tr("The list file \"%1\" cannot be used: %2.\n\nOstrane has not read it and will not write over it.")
                .arg(listPath(), file.reason)));
        return {{}, LoadedList::Outcome::Refused};
    case FileRead::Status::Failed:
        warnNotReadWhole(file.reason);
        return {{}, LoadedList::Outcome::Partly};
    case FileRead::Status::Read:
        break;
    }
    if (listFileLineCount(file.bytes) > kMaxListFileLines) {
        services_.showMessage(Message::critical(
            tr("Error!"),
            tr("The list file \"%1\" cannot be used: it has more than %2 lines, far more than any list.\n\n"
               "Ostrane has not read it and will not write over it.")
                .arg(listPath())
                .arg(kMaxListFileLines)));
        return {{}, LoadedList::Outcome::Refused};
    }
    DecodedList decoded = decodeListFile(file.bytes);
    if (!decoded.unread.empty()) {
        warnNotReadWhole(describeUnread(decoded.unread));
        return {std::move(decoded.entries), LoadedList::Outcome::Partly};
    }
    return {std::move(decoded.entries), LoadedList::Outcome::Whole};
}

void ListFileStore::warnNotReadWhole(const QString &why)
{
    keepOriginalAs_ = firstFreePath(QStringLiteral(".unread"));
    services_.showMessage(Message::exclamation(
        tr("Warning!"), tr("The list file \"%1\" could not be read whole: %2.\n\n"
                           "Every entry that could be read is in the list. Before the list file is saved again, "
                           "the file as it is now will be kept as \"%3\".")
                            .arg(listPath(), why, keepOriginalAs_)));
}

QString ListFileStore::firstFreePath(const QString &suffix) const
{
    const QString base = listPath() + suffix;
    QString candidate = base;
    for (int n = 2; services_.fileExists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

ListFileStore::Prepared ListFileStore::refused(const QString &why)
{
    return {WriteOutcome::failed(why), false, {}};
}

// Before the list file is replaced: a list file that already holds the new bytes is left as it
// is; one that another program changed since Ostrane read or wrote it is kept under a name that
// says so; and one that was not read whole is kept as it was found.
ListFileStore::Prepared ListFileStore::keepWhatIsStored(IfChangedElsewhere ifChanged, const QByteArray *newBytes)
{
    const FileRead current = services_.readFile(listPath(), kMaxListFileBytes);
    if (current.status == FileRead::Status::Missing) {
        keepOriginalAs_.clear(); // nothing there to keep
        return {};
    }
    if (!current.read())
        return refused(tr("the list file as it is now could not be checked first: %1").arg(current.reason));
    if (newBytes && current.bytes == *newBytes) {
        remember(current);
        keepOriginalAs_.clear(); // what was found is what would be written
        return {WriteOutcome::success(), true, {}};
    }
    if (knownExists_ && current.bytes == known_) {
        if (keepOriginalAs_.isEmpty())
            return {};
        if (const WriteOutcome kept = services_.replaceFile(keepOriginalAs_, current.bytes); !kept.ok()) {
            return refused(tr("the list file as it was found could not first be kept as \"%1\": %2")
                               .arg(keepOriginalAs_, kept.failure));
        }
        keepOriginalAs_.clear();
        return {};
    }
    if (ifChanged == IfChangedElsewhere::LeaveTheirs)
        return {WriteOutcome::success(), true, {}};
    const QString keepAs = firstFreePath(QStringLiteral(".changed-elsewhere"));
    if (const WriteOutcome kept = services_.replaceFile(keepAs, current.bytes); !kept.ok()) {
        return refused(tr("another program changed the list file since Ostrane read it, and that "
                          "version could not first be kept as \"%1\": %2")
                           .arg(keepAs, kept.failure));
    }
    // The file as first found is gone already; what stood there last is what is kept.
    keepOriginalAs_.clear();
    return {WriteOutcome::success(), false, keepAs};
}

void ListFileStore::tellChangedVersionKept(const QString &keptAs)
{
    services_.showMessage(Message::exclamation(
        tr("Warning!"), tr("The list file \"%1\" was changed by another program after Ostrane read it.\n\n"
                           "That version is kept as \"%2\"; the list file now holds what Ostrane saved.")
                            .arg(listPath(), keptAs)));
}

WriteOutcome ListFileStore::write(const EntryLines &entries, IfChangedElsewhere ifChanged)
{
    const auto bytes = entries.listFileBytes();
    if (!bytes) {
        // The list only ever holds storable entries; this guards the file should one slip in.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (whyUnstorable(viewOf(entries.at(i))))
                return saveFailure(tr("entry %1 (\"%2\") cannot be stored in it").arg(i + 1).arg(entries.at(i)));
        }
        return saveFailure(tr("an entry cannot be stored in it"));
    }
    // Never write a list file that the next start would refuse to read.
    if (bytes->size() > kMaxListFileBytes || entries.size() + 1 > kMaxListFileLines)
        return saveFailure(tr("the list is too large to store (%1 entries)").arg(entries.size()));
    const Prepared prepared = keepWhatIsStored(ifChanged, &*bytes);
    if (!prepared.outcome.ok())
        return saveFailure(prepared.outcome.failure);
    if (prepared.leaveAsItIs)
        return WriteOutcome::success();
    if (const WriteOutcome written = services_.replaceFile(listPath(), *bytes); !written.ok())
        return saveFailure(written.failure);
    known_ = *bytes;
    knownExists_ = true;
    if (!prepared.changedVersionKeptAs.isEmpty())
        tellChangedVersionKept(prepared.changedVersionKeptAs);
    return WriteOutcome::success();
}

WriteOutcome ListFileStore::backUp()
{
    if (const WriteOutcome copied = services_.copyFile(listPath(), backupPath(), kMaxListFileBytes); !copied.ok()) {
        return failure(tr("The backup \"%1\" could not be made").arg(backupPath()), copied.failure,
                       tr("The list file and the previous backup were left as they were."));
    }
    return WriteOutcome::success();
}

WriteOutcome ListFileStore::restore()
{
    const QString what = tr("The backup \"%1\" could not be restored").arg(backupPath());
    const QString leftAlone = tr("The list and both files were left as they were.");
    if (!services_.fileExists(backupPath()))
        return failure(what, tr("there is no backup to restore yet; \"Backup PW List\" makes one"), leftAlone);
    const Prepared prepared = keepWhatIsStored(IfChangedElsewhere::KeepBoth, nullptr);
    if (!prepared.outcome.ok())
        return failure(what, prepared.outcome.failure, leftAlone);
    if (const WriteOutcome copied = services_.copyFile(backupPath(), listPath(), kMaxListFileBytes); !copied.ok())
        return failure(what, copied.failure, leftAlone);
    if (!prepared.changedVersionKeptAs.isEmpty())
        tellChangedVersionKept(prepared.changedVersionKeptAs);
    return WriteOutcome::success();
}

WriteOutcome ListFileStore::saveFailure(const QString &why) const
{
    return failure(tr("The list file \"%1\" could not be saved").arg(listPath()), why,
                   tr("The stored list file was left as it was."));
}

WriteOutcome ListFileStore::failure(const QString &what, const QString &why, const QString &leftAlone)
{
    return WriteOutcome::failed(QStringLiteral("%1: %2.\n\n%3").arg(what, why, leftAlone));
}

} // namespace ostrane
