/*
 * Reads and writes the list file and its backup through Services, telling the user about every
 * failure in a message box. read() walks the file's lines, decodes each into an entry and collects
 * the lines it could not read. On any failure, warnNotReadWhole() stores a free name in
 * keepOriginalAs_, and the next write() or restore() calls keepOriginal() to copy the file to that
 * name before replacing it. keepOriginalAs_ is cleared only once that copy is made or there is
 * nothing left to keep, so one failed read leads to at most one kept copy.
 */
#include "window/list_file_store.h"

#include "core/entry_cipher.h"
#include "core/entry_encoding.h"
#include "core/list_file.h"
#include "window/text_view.h"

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

LoadedList ListFileStore::read()
{
    const FileRead file = services_.readFile(listPath());
    // A missing file is an empty list that counts as whole: no warning, and nothing is marked to
    // keep.
    if (file.status == FileRead::Status::Missing)
        return {};
    if (file.status == FileRead::Status::Failed) {
        warnNotReadWhole(file.reason);
        // A file that fails to read yields no entries and whole set to false.
        return {{}, false};
    }
    // Each entry is decoded straight into the text the list keeps: one allocation per entry.
    QStringList entries;
    std::vector<UnreadLine> unread;
    forEachListFileLine(
        std::string_view(file.bytes.constData(), std::size_t(file.bytes.size())),
        [&](std::string_view line) {
            // The buffer holds as many UTF-16 units as the line has bytes, and decodeFileLineInto
            // fills it, so nothing is zeroed first.
            QString entry(qsizetype(line.size()), Qt::Uninitialized);
            decodeFileLineInto(line, reinterpret_cast<char16_t *>(entry.data()));
            entries.append(std::move(entry));
        },
        [&](UnreadLine line) { unread.push_back(line); });
    if (!unread.empty()) {
        warnNotReadWhole(describeUnread(unread));
        // The entries that could be read are still returned beside the false.
        return {entries, false};
    }
    return {entries, true};
}

void ListFileStore::warnNotReadWhole(const QString &why)
{
    // The name is chosen now so the warning can tell the user where the file will be kept.
    keepOriginalAs_ = firstFreeKeepPath();
    services_.showMessage(Message::exclamation(
        tr("Warning!"), tr("The list file \"%1\" could not be read whole: %2.\n\n"
                           "Every entry that could be read is in the list. Before the list file is saved again, "
                           "the file as it is now will be kept as \"%3\".")
                            .arg(listPath(), why, keepOriginalAs_)));
}

QString ListFileStore::firstFreeKeepPath() const
{
    const QString base = listPath() + QStringLiteral(".unread");
    QString candidate = base;
    // If "Ostrane.dat.unread" exists, "-2", "-3" and so on are appended until a name is free.
    for (int n = 2; services_.fileExists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Before the list file is replaced, a list file that was not read whole is kept under its own name.
WriteOutcome ListFileStore::keepOriginal()
{
    // Nothing pending, or no list file left to keep: the pending name is dropped and replacing may
    // go ahead.
    if (keepOriginalAs_.isEmpty() || !services_.fileExists(listPath())) {
        keepOriginalAs_.clear();
        return WriteOutcome::success();
    }
    const WriteOutcome kept = services_.copyFile(listPath(), keepOriginalAs_);
    if (!kept.ok()) {
        return WriteOutcome::failed(tr("the list file as it was found could not first be kept as \"%1\": %2")
                                        .arg(keepOriginalAs_, kept.failure));
    }
    // Cleared only after a successful copy, so a failed copy is tried again on the next write or
    // restore.
    keepOriginalAs_.clear();
    return WriteOutcome::success();
}

bool ListFileStore::write(const QStringList &entries)
{
    std::vector<std::u16string_view> lines;
    lines.reserve(entries.size());
    for (const QString &entry : entries)
        lines.push_back(viewOf(entry));
    const auto bytes = serialiseListFile(lines);
    // No bytes means some entry is unstorable; lines[i] matches entries[i], so only the first such
    // entry is named, by its 1-based position.
    if (!bytes) {
        // The list only ever holds storable entries; this guards the file should one slip in.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (whyUnstorable(lines[i])) {
                reportWriteFailure(tr("entry %1 (\"%2\") cannot be stored in it").arg(i + 1).arg(entries[i]));
                break;
            }
        }
        return false;
    }
    // The unread original is kept before replaceFile can overwrite it; if keeping fails, nothing
    // is replaced.
    if (const WriteOutcome kept = keepOriginal(); !kept.ok()) {
        reportWriteFailure(kept.failure);
        return false;
    }
    const WriteOutcome written = services_.replaceFile(listPath(), QByteArray(bytes->data(), qsizetype(bytes->size())));
    if (!written.ok()) {
        reportWriteFailure(written.failure);
        return false;
    }
    return true;
}

bool ListFileStore::backUp()
{
    const WriteOutcome copied = services_.copyFile(listPath(), backupPath());
    if (!copied.ok()) {
        reportFailure(tr("The backup \"%1\" could not be made").arg(backupPath()), copied.failure,
                      tr("The list file and the previous backup were left as they were."));
        return false;
    }
    return true;
}

bool ListFileStore::restore()
{
    const QString what = tr("The backup \"%1\" could not be restored").arg(backupPath());
    const QString leftAlone = tr("The list and both files were left as they were.");
    // Checked before keepOriginal so that nothing is copied when there is no backup.
    if (!services_.fileExists(backupPath())) {
        reportFailure(what, tr("there is no backup to restore yet; \"Backup PW List\" makes one"), leftAlone);
        return false;
    }
    // Restoring overwrites the list file too, so an unread original is kept first, just as in
    // write().
    if (const WriteOutcome kept = keepOriginal(); !kept.ok()) {
        reportFailure(what, kept.failure, leftAlone);
        return false;
    }
    if (const WriteOutcome copied = services_.copyFile(backupPath(), listPath()); !copied.ok()) {
        reportFailure(what, copied.failure, leftAlone);
        return false;
    }
    return true;
}

void ListFileStore::reportWriteFailure(const QString &why)
{
    reportFailure(tr("The list file \"%1\" could not be saved").arg(listPath()), why,
                  tr("The stored list file was left as it was."));
}

void ListFileStore::reportFailure(const QString &what, const QString &why, const QString &leftAlone)
{
    // Every error reads "what: why." followed by a blank line and what was left untouched.
    services_.showMessage(Message::critical(tr("Error!"), QStringLiteral("%1: %2.\n\n%3").arg(what, why, leftAlone)));
}

} // namespace ostrane
