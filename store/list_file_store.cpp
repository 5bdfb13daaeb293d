#include "store/list_file_store.h"

#include "core/entry_encoding.h"
#include "store/list_file_codec.h"
#include "store/text_view.h"

#include <utility>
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
    // The walk the lock's thread made, if it was asked to, is for the first read only.
    const std::shared_ptr<WalkedAhead> ahead = std::exchange(walkedAhead_, nullptr);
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
    DecodedList decoded = walkOf(ahead.get(), file.bytes);
    if (decoded.tooManyLines) {
        services_.showMessage(Message::critical(
            tr("Error!"),
            tr("The list file \"%1\" cannot be used: it has more than %2 lines, far more than any list.\n\n"
               "Ostrane has not read it and will not write over it.")
                .arg(listPath())
                .arg(kMaxListFileLines)));
        return {{}, LoadedList::Outcome::Refused};
    }
    if (!decoded.unread.empty()) {
        warnNotReadWhole(describeUnread(decoded.unread));
        return {std::move(decoded.entries), LoadedList::Outcome::Partly};
    }
    return {std::move(decoded.entries), LoadedList::Outcome::Whole};
}

ReadAfterLock ListFileStore::readAfterLock()
{
    auto ahead = std::make_shared<WalkedAhead>();
    walkedAhead_ = ahead;
    return {listPath(), kMaxListFileBytes, [ahead](const QByteArray &bytes) {
                ahead->bytes = bytes;
                ahead->decoded = decodeListFile(bytes);
                ahead->done.store(true, std::memory_order_release);
            }};
}

// The walk made ahead when it was over these very bytes, or one made now.
DecodedList ListFileStore::walkOf(WalkedAhead *ahead, const QByteArray &bytes)
{
    if (ahead && ahead->done.load(std::memory_order_acquire) && ahead->bytes.constData() == bytes.constData() &&
        ahead->bytes.size() == bytes.size())
        return std::move(ahead->decoded);
    return decodeListFile(bytes);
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

// The list file as first found, when it could not be read whole, is kept before it is replaced;
// false when that could not be done, and nothing may be replaced.
bool ListFileStore::keepOriginal(QString *why)
{
    if (keepOriginalAs_.isEmpty())
        return true;
    const FileRead current = services_.readFile(listPath(), kMaxListFileBytes);
    // Gone or changed since: the version that stands there now is kept by the save itself.
    if (!current.read() || !knownExists_ || current.bytes != known_) {
        keepOriginalAs_.clear();
        return true;
    }
    if (const WriteOutcome kept = services_.replaceFile(keepOriginalAs_, current.bytes); !kept.ok() && !kept.inPlace) {
        *why = tr("the list file as it was found could not first be kept as \"%1\": %2")
                   .arg(keepOriginalAs_, kept.failure);
        return false;
    }
    keepOriginalAs_.clear();
    return true;
}

void ListFileStore::tellChangedVersionKept(const QString &keptAs)
{
    services_.showMessage(Message::exclamation(
        tr("Warning!"), tr("The list file \"%1\" was changed by another program after Ostrane read it.\n\n"
                           "That version is kept as \"%2\"; the list file now holds what Ostrane saved.")
                            .arg(listPath(), keptAs)));
}

// What a save of the list file expects to find there: what Ostrane last read or wrote.
ExpectedFile ListFileStore::expectedListFile() const
{
    return knownExists_ ? ExpectedFile::holding(known_) : ExpectedFile::absent();
}

// After the list file was replaced (or the replacement stopped): whether it is proven on disk,
// and what the user must hear of another program's version kept beside it and of what of the old
// file could not be kept.
void ListFileStore::tellWhatTheSaveFound(const WriteOutcome &written)
{
    if (written.ok() || written.inPlace)
        proven_ = written.ok();
    if (!written.keptAs.isEmpty())
        tellChangedVersionKept(written.keptAs);
    tellNotKept(listPath(), written.notes);
}

// Puts these bytes in place of the list file. Whatever stands there that is not what Ostrane
// last read or wrote, also a version another program puts there while this runs, is kept.
WriteOutcome ListFileStore::replaceListFile(const QByteArray &bytes)
{
    if (QString why; !keepOriginal(&why))
        return saveFailure(why);
    if (beforeReplacing_)
        beforeReplacing_(bytes);
    const WriteOutcome written = services_.replaceFile(listPath(), bytes, expectedListFile());
    if (written.ok() || written.inPlace) {
        known_ = bytes;
        knownExists_ = true;
    }
    tellWhatTheSaveFound(written);
    if (written.ok())
        return written;
    if (written.inPlace)
        return unprovenSave(tr("The list file \"%1\" now holds the list").arg(listPath()), written.failure);
    return saveFailure(written.failure);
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
    if (ifChanged == IfChangedElsewhere::LeaveTheirs) {
        // Nothing new to write: what another program did to the list file since is left to it.
        const FileRead current = services_.readFile(listPath(), kMaxListFileBytes);
        if (current.status == FileRead::Status::Missing && knownExists_) {
            knownExists_ = false;
            services_.showMessage(Message::exclamation(
                tr("Warning!"), tr("The list file \"%1\" was removed by another program while Ostrane ran.\n\n"
                                   "Nothing was changed in this window, so Ostrane has not written it again.")
                                    .arg(listPath())));
            return WriteOutcome::success();
        }
        if (current.read() && (!knownExists_ || current.bytes != known_))
            return WriteOutcome::success();
        // A file that holds these bytes already, safely on disk, is left as it is.
        if (current.read() && current.bytes == *bytes && proven_)
            return WriteOutcome::success();
        if (!current.read() && current.status != FileRead::Status::Missing)
            return saveFailure(tr("the list file as it is now could not be checked first: %1").arg(current.reason));
    }
    return replaceListFile(*bytes);
}

WriteOutcome ListFileStore::backUp()
{
    const WriteOutcome copied = services_.copyFile(listPath(), backupPath(), kMaxListFileBytes);
    tellNotKept(backupPath(), copied.notes);
    if (copied.ok())
        return copied;
    if (copied.inPlace)
        return unprovenSave(tr("The backup \"%1\" now holds the list file").arg(backupPath()), copied.failure);
    return failure(tr("The backup \"%1\" could not be made").arg(backupPath()), copied.failure,
                   tr("The list file and the previous backup were left as they were."));
}

WriteOutcome ListFileStore::restore()
{
    const QString what = tr("The backup \"%1\" could not be restored").arg(backupPath());
    const QString leftAlone = tr("The list and both files were left as they were.");
    if (!services_.fileExists(backupPath()))
        return failure(what, tr("there is no backup to restore yet; \"Backup PW List\" makes one"), leftAlone);
    if (QString why; !keepOriginal(&why))
        return failure(what, why, leftAlone);
    if (beforeReplacing_) {
        if (const FileRead backup = services_.readFile(backupPath(), kMaxListFileBytes); backup.read())
            beforeReplacing_(backup.bytes);
    }
    // What the list file holds now is read back by read(), which remembers it.
    const WriteOutcome written = services_.copyFile(backupPath(), listPath(), kMaxListFileBytes, expectedListFile());
    tellWhatTheSaveFound(written);
    if (written.inPlace)
        return unprovenSave(tr("The list file \"%1\" now holds the backup").arg(listPath()), written.failure);
    if (!written.ok())
        return failure(what, written.failure, leftAlone);
    return written;
}

Message ListFileStore::notKeptMessage(const QString &path, const QStringList &notKept)
{
    return Message::exclamation(tr("Warning!"),
                                tr("\"%1\" was saved, but not everything the file had before could be kept:\n\n%2")
                                    .arg(path, notKept.join(QLatin1Char('\n'))));
}

void ListFileStore::tellNotKept(const QString &path, const QStringList &notKept)
{
    if (!notKept.isEmpty())
        services_.showMessage(notKeptMessage(path, notKept));
}

WriteOutcome ListFileStore::unprovenSave(const QString &what, const QString &why)
{
    WriteOutcome outcome =
        WriteOutcome::failed(tr("%1, but %2.\n\nSaving again writes and syncs it again.").arg(what, why));
    outcome.inPlace = true;
    return outcome;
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
