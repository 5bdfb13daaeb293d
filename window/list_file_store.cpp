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

QStringList ListFileStore::read()
{
    const FileRead file = services_.readFile(listPath());
    if (file.status == FileRead::Status::Missing)
        return {};
    if (file.status == FileRead::Status::Failed) {
        warnNotReadWhole(file.reason);
        return {};
    }
    const ListFileContents contents = parseListFile(std::string_view(file.bytes.constData(), file.bytes.size()));
    QStringList entries;
    entries.reserve(qsizetype(contents.entries.size()));
    for (const auto &entry : contents.entries)
        entries.append(qStringOf(entry));
    if (!contents.unread.empty())
        warnNotReadWhole(describeUnread(contents.unread));
    return entries;
}

void ListFileStore::warnNotReadWhole(const QString &why)
{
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
    for (int n = 2; services_.fileExists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

bool ListFileStore::keepOriginal()
{
    if (keepOriginalAs_.isEmpty() || !services_.fileExists(listPath())) {
        keepOriginalAs_.clear();
        return true;
    }
    const WriteOutcome kept = services_.copyFile(listPath(), keepOriginalAs_);
    if (!kept.ok()) {
        reportWriteFailure(
            tr("the file as it was found could not first be kept as \"%1\": %2").arg(keepOriginalAs_, kept.failure));
        return false;
    }
    keepOriginalAs_.clear();
    return true;
}

bool ListFileStore::write(const QStringList &entries)
{
    std::vector<std::u16string_view> lines;
    lines.reserve(entries.size());
    for (const QString &entry : entries)
        lines.push_back(viewOf(entry));
    const auto bytes = serialiseListFile(lines);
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
    if (!keepOriginal())
        return false;
    const WriteOutcome written = services_.replaceFile(listPath(), QByteArray(bytes->data(), qsizetype(bytes->size())));
    if (!written.ok()) {
        reportWriteFailure(written.failure);
        return false;
    }
    return true;
}

void ListFileStore::reportWriteFailure(const QString &why)
{
    services_.showMessage(Message::critical(
        tr("Error!"), tr("The list file \"%1\" could not be saved: %2.\n\nThe stored list file was left as it was.")
                          .arg(listPath(), why)));
}

} // namespace ostrane
