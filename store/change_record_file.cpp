#include "store/change_record_file.h"

#include "core/entry_encoding.h"
#include "store/list_file_store.h"
#include "store/text_view.h"

#include <QLocale>

namespace ostrane {

namespace {

std::int64_t now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The master password as the record holds it: every UTF-16 code unit as it is, so that even a
// password a settings file keeps unpaired surrogates of comes back exactly.
std::string passwordBytes(const QString &password)
{
    std::string bytes;
    bytes.reserve(std::size_t(password.size()) * 2);
    for (const QChar unit : password) {
        bytes.push_back(char(unit.unicode() & 0xFF));
        bytes.push_back(char(unit.unicode() >> 8));
    }
    return bytes;
}

QString passwordOf(const std::string &bytes)
{
    QString password(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < password.size(); ++i)
        password[i] = QChar(
            char16_t(std::uint8_t(bytes[std::size_t(2 * i)]) | (std::uint8_t(bytes[std::size_t(2 * i + 1)]) << 8)));
    return password;
}

// "1 entry added", "3 entries deleted", or with `alone` false just "3 deleted".
QString entries(int count, const QString &what, bool alone)
{
    if (!alone)
        return ChangeRecordFile::tr("%L1 %2").arg(count).arg(what);
    return count == 1 ? ChangeRecordFile::tr("1 entry %1").arg(what)
                      : ChangeRecordFile::tr("%L1 entries %2").arg(count).arg(what);
}

// An entry line from what the record holds of it; a null text when it cannot be read.
QString recordedEntryText(const Change &change)
{
    const auto text = decodeFileLine(change.bytes);
    return text ? qStringOf(*text) : QString();
}

QString joined(const QStringList &items)
{
    if (items.size() < 2)
        return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + ChangeRecordFile::tr(" and ") +
           items.last();
}

} // namespace

ChangeRecordFile::ChangeRecordFile(Services &services, const ListFileStore &listFile)
    : services_(services), listFile_(listFile)
{
}

QString ChangeRecordFile::path() const
{
    return services_.programFolder() + QLatin1Char('/') + kFileName;
}

void ChangeRecordFile::findLeftBehind()
{
    FileRead read = services_.readFile(path(), kMaxBytes);
    if (read.status != FileRead::Status::Missing)
        found_ = std::move(read);
}

QString ChangeRecordFile::when(const QDateTime &at)
{
    const QLocale english(QLocale::English);
    const QDateTime local = at.toLocalTime();
    return english.toString(local, local.date().year() == QDate::currentDate().year()
                                       ? QStringLiteral("d MMMM 'at' HH:mm")
                                       : QStringLiteral("d MMMM yyyy 'at' HH:mm"));
}

ChangeRecordFile::Recovery ChangeRecordFile::recover(const QByteArray &listFileBytes)
{
    Recovery recovery;
    if (!found_)
        return recovery;
    const FileRead found = *std::exchange(found_, std::nullopt);
    if (found.status == FileRead::Status::NotAFile || found.status == FileRead::Status::Failed) {
        // Nothing can be taken from it, and what it is must be left alone.
        recovery.found = Recovery::Found::Unusable;
        recovery.problem = found.reason;
        blocked_ = found.reason;
        return recovery;
    }
    const ChangeRecord parsed = found.read() ? parseChangeRecord(viewOf(found.bytes)) : ChangeRecord();
    const Replay replay = replayOnto(parsed, viewOf(listFileBytes));
    for (const Change &change : parsed.changes)
        recovery.endedAt = std::max(recovery.endedAt, QDateTime::fromSecsSinceEpoch(change.at));
    recovery.found = parsed.status == ChangeRecord::Status::Unreadable ? Recovery::Found::Unreadable
                     : !replay.listFileKnown                           ? Recovery::Found::ForAnotherListFile
                     : parsed.status == ChangeRecord::Status::CutShort ? Recovery::Found::CutShort
                                                                       : Recovery::Found::Whole;
    if (recovery.found != Recovery::Found::Whole) {
        const WriteOutcome kept = services_.keepAside(path(), recovery.found == Recovery::Found::ForAnotherListFile
                                                                  ? QStringLiteral(".not-applied")
                                                                  : QStringLiteral(".unreadable"));
        recovery.keptAs = kept.keptAs;
        if (kept.keptAs.isEmpty()) {
            // It stays where it is, and this run must not write over it.
            recovery.problem = tr("it could not be kept aside: %1").arg(kept.failure);
            blocked_ = tr("\"%1\", which an earlier run left, could not be kept aside").arg(path());
        }
    }
    if (recovery.found == Recovery::Found::Unreadable || recovery.found == Recovery::Found::ForAnotherListFile)
        return recovery;

    for (const Change &change : replay.entryChanges) {
        const QString text = recordedEntryText(change);
        if (text.isNull())
            ++recovery.unreadableEntries;
        else
            recovery.entryChanges.push_back({change.kind == ChangeKind::Added, text});
    }
    if (replay.masterPassword)
        recovery.masterPassword = passwordOf(*replay.masterPassword);

    // This run goes on with the same record, so that a second crash still finds every change once.
    if (recovery.found == Recovery::Found::Whole) {
        bytes_ = found.bytes.toStdString();
        onDisk_ = created_ = true;
    } else if (blocked_.isEmpty()) {
        bytes_ = changeRecordHeader(parsed.startedAt);
        for (const Change &change : parsed.changes)
            bytes_ += encodedChange(change);
        const WriteOutcome written =
            services_.appendToFile(path(), QByteArray::fromStdString(bytes_), AppendTo::NewFile, SyncWhen::Now);
        onDisk_ = created_ = written.ok();
        if (!written.ok())
            recovery.problem = tr("the changes that could be read were not recorded again: %1").arg(written.failure);
    }
    return recovery;
}

std::optional<Message> ChangeRecordFile::recoveryMessage(const Recovery &recovery, const Applied &applied) const
{
    using Found = Recovery::Found;
    const QString ended = when(recovery.endedAt);
    QString text;
    switch (recovery.found) {
    case Found::Nothing:
        return std::nullopt;
    case Found::Unusable:
        return Message::exclamation(
            tr("Warning!"), tr("Ostrane found \"%1\", a record of changes that an earlier run made, but could not "
                               "read it: %2.\n\nNothing of it was applied, and it is left as it is. The changes of "
                               "this run are not recorded, so they are saved only when Ostrane closes.")
                                .arg(path(), recovery.problem));
    case Found::Unreadable:
        text = tr("Ostrane found a record of changes that an earlier run made, but it could not be read, so nothing "
                  "of it was applied.");
        break;
    case Found::ForAnotherListFile:
        text = tr("The changes recorded in the run that ended on %1 were made to another list file than the one "
                  "\"%2\" holds now, so none of them was applied.")
                   .arg(ended, listFile_.listPath());
        break;
    case Found::Whole:
    case Found::CutShort: {
        QStringList items;
        if (applied.added > 0)
            items.append(entries(applied.added, tr("added"), true));
        if (applied.deleted > 0)
            items.append(entries(applied.deleted, tr("deleted"), applied.added == 0));
        if (applied.masterPassword)
            items.append(tr("the master password saved"));
        if (!items.isEmpty()) {
            const bool one = items.size() == 1 && (applied.masterPassword || applied.added + applied.deleted == 1);
            text = joined(items) + tr(" in the run that ended on %1 ").arg(ended) +
                   (one ? tr("was recovered.") : tr("were recovered."));
            text[0] = text[0].toUpper();
            text += one ? tr(" It is saved when Ostrane closes, like any change.")
                        : tr(" They are saved when Ostrane closes, like any change.");
        }
        if (applied.notFound > 0)
            text += applied.notFound == 1
                        ? tr("\n\n1 recorded deletion found no such entry in the list.")
                        : tr("\n\n%L1 recorded deletions found no such entry in the list.").arg(applied.notFound);
        if (recovery.unreadableEntries > 0)
            text += recovery.unreadableEntries == 1
                        ? tr("\n\n1 recorded entry could not be read.")
                        : tr("\n\n%L1 recorded entries could not be read.").arg(recovery.unreadableEntries);
        if (recovery.found == Found::CutShort)
            text += tr("\n\nThe end of the record could not be read: what came after the last change above is lost.");
        text = text.trimmed();
        break;
    }
    }
    if (!recovery.keptAs.isEmpty())
        text += tr("\n\nThe record as it was found is kept as \"%1\".").arg(recovery.keptAs);
    if (!recovery.problem.isEmpty())
        text += tr("\n\nThe record \"%1\": %2.").arg(path(), recovery.problem);
    if (text.isEmpty())
        return std::nullopt;
    const bool allWell = recovery.found == Found::Whole && recovery.problem.isEmpty() && applied.notFound == 0 &&
                         recovery.unreadableEntries == 0;
    return allWell ? Message::information(tr("Recovered!"), text) : Message::exclamation(tr("Warning!"), text);
}

void ChangeRecordFile::recordAdded(const QString &entryLine)
{
    if (const auto bytes = encodeEntryLine(viewOf(entryLine)))
        record(ChangeKind::Added, *bytes, SyncWhen::WithinASecond);
}

void ChangeRecordFile::recordDeleted(const QString &entryLine)
{
    if (const auto bytes = encodeEntryLine(viewOf(entryLine)))
        record(ChangeKind::Deleted, *bytes, SyncWhen::WithinASecond);
}

void ChangeRecordFile::recordMasterPassword(const QString &password)
{
    record(ChangeKind::MasterPassword, passwordBytes(password), SyncWhen::WithinASecond);
}

void ChangeRecordFile::recordListFileWrite(const QByteArray &listFileBytes)
{
    // Without a record there is nothing the save could make stale. The mark is on disk before the
    // list file is replaced, so that no order of crash lets the next start apply a change twice.
    // A mark that cannot be written is not told: the save goes on, and a record without it is one
    // the next start applies nothing of (it keeps it aside and says so).
    if (!bytes_.empty())
        record(ChangeKind::ListFile, listFileMark(viewOf(listFileBytes)), SyncWhen::Now, Failure::Untold);
}

void ChangeRecordFile::record(ChangeKind kind, std::string bytes, SyncWhen when, Failure failure)
{
    if (found_)
        return; // an earlier run's record waits for the right master password, untouched
    if (!blocked_.isEmpty()) {
        if (failure == Failure::Told)
            tellNotRecorded(blocked_);
        return;
    }
    const std::int64_t at = now();
    if (bytes_.empty()) {
        bytes_ = changeRecordHeader(at) +
                 encodedChange({ChangeKind::ListFile, at, listFileMark(viewOf(listFile_.knownBytes()))});
    }
    const std::string piece = encodedChange({kind, at, std::move(bytes)});
    bytes_ += piece;
    WriteOutcome written;
    if (onDisk_)
        written = services_.appendToFile(path(), QByteArray::fromStdString(piece), AppendTo::ExistingFile, when);
    if (!onDisk_ || !written.ok()) {
        // A record this run made but no longer finds whole (removed, or an append failed) is
        // written whole again; a file found in place of a new one is kept beside it.
        written = created_ ? services_.replaceFile(path(), QByteArray::fromStdString(bytes_))
                           : services_.appendToFile(path(), QByteArray::fromStdString(bytes_), AppendTo::NewFile, when);
        if (!written.ok() && !created_)
            written = services_.replaceFile(path(), QByteArray::fromStdString(bytes_), ExpectedFile::absent());
    }
    onDisk_ = written.ok() || written.inPlace;
    created_ = created_ || onDisk_;
    if (onDisk_)
        told_ = false;
    else if (failure == Failure::Told)
        tellNotRecorded(written.failure);
}

void ChangeRecordFile::tellNotRecorded(const QString &why)
{
    if (told_)
        return;
    told_ = true;
    services_.showMessage(Message::exclamation(
        tr("Warning!"), tr("Ostrane could not record this change in \"%1\": %2.\n\nThe change is in the window and "
                           "is saved when Ostrane closes, but would be lost if Ostrane ended before that.")
                            .arg(path(), why)));
}

void ChangeRecordFile::discard()
{
    if (found_ || !created_)
        return;
    // A record that stays is harmless: its last mark names the list file just saved, so the next
    // start applies nothing of it twice.
    if (services_.removeFile(path()).ok()) {
        bytes_.clear();
        onDisk_ = created_ = false;
    }
}

} // namespace ostrane
