#include "window/sorted_list_box.h"

#include "window/focus_mark.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace ostrane {

class EntryListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= items_.size())
            return {};
        // The display text only: no tooltip or any other role repeats an entry, password and all.
        if (role == Qt::DisplayRole)
            return items_.at(index.row());
        return {};
    }

    const QStringList &items() const { return items_; }

    void insertSorted(const QString &item)
    {
        const auto place = std::upper_bound(items_.cbegin(), items_.cend(), item, SortedListBox::sortsBefore);
        const int row = int(place - items_.cbegin());
        beginInsertRows({}, row, row);
        items_.insert(row, item);
        endInsertRows();
    }

    // std::stable_sort keeps equal items in the order given, and std::merge takes equal items
    // from the first range first, so existing items stay before equal new ones: the same order
    // as inserting one at a time after every equal item. A list file Ostrane wrote is already
    // sorted, so the common case is one pass to check that.
    void mergeSorted(QStringList added)
    {
        if (!std::is_sorted(added.cbegin(), added.cend(), SortedListBox::sortsBefore))
            std::stable_sort(added.begin(), added.end(), SortedListBox::sortsBefore);
        QStringList merged;
        if (items_.isEmpty()) {
            merged = std::move(added);
        } else {
            merged.reserve(items_.size() + added.size());
            std::merge(items_.cbegin(), items_.cend(), added.cbegin(), added.cend(), std::back_inserter(merged),
                       SortedListBox::sortsBefore);
        }
        beginResetModel();
        items_ = std::move(merged);
        endResetModel();
    }

    void removeAt(int row)
    {
        beginRemoveRows({}, row, row);
        items_.removeAt(row);
        endRemoveRows();
    }

    void clear()
    {
        beginResetModel();
        items_.clear();
        endResetModel();
    }

private:
    QStringList items_;
};

SortedListBox::SortedListBox(QWidget *parent) : QListView(parent), model_(new EntryListModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    // A line longer than the list is cut off at its right edge, never scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SortedListBox::onSelectionChanged);
}

// Qt's case-insensitive comparison folds every character through the Unicode tables. Entry lines
// are mostly ASCII, where folding is plain lower-casing, so the common prefix is walked here and
// only the rest from the first other character is handed to Qt: the same order, several times
// faster on a long list.
bool SortedListBox::sortsBefore(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const QChar *left = a.constData();
    const QChar *right = b.constData();
    for (qsizetype i = 0; i < common; ++i) {
        char16_t l = left[i].unicode();
        char16_t r = right[i].unicode();
        if (l >= 0x80 || r >= 0x80)
            return QStringView(a).sliced(i).compare(QStringView(b).sliced(i), Qt::CaseInsensitive) < 0;
        if (l >= u'A' && l <= u'Z')
            l += u'a' - u'A';
        if (r >= u'A' && r <= u'Z')
            r += u'a' - u'A';
        if (l != r)
            return l < r;
    }
    return a.size() < b.size();
}

void SortedListBox::insertSorted(const QString &item)
{
    model_->insertSorted(item);
}

void SortedListBox::insertAllSorted(QStringList items)
{
    // The model is reset, which leaves no item selected.
    if (!items.isEmpty())
        model_->mergeSorted(std::move(items));
}

void SortedListBox::removeAt(int index)
{
    Q_ASSERT(index >= 0 && index < count());
    if (index == chosenRow())
        selectionModel()->clear();
    model_->removeAt(index);
}

void SortedListBox::clear()
{
    model_->clear();
}

int SortedListBox::count() const
{
    return int(model_->items().size());
}

QString SortedListBox::entryAt(int index) const
{
    return model_->items().value(index);
}

int SortedListBox::chosenRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

const QStringList &SortedListBox::items() const
{
    return model_->items();
}

void SortedListBox::updateGeometries()
{
    QListView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
}

// Only "Copy PW" puts a password on the clipboard: the view's own copy of the current item (Ctrl+C,
// Ctrl+Insert) would hand out the whole entry line.
void SortedListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// With no entry chosen, the first move of the keys chooses the first entry (the last for End),
// wherever the view's current item happens to be.
QModelIndex SortedListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (takingFocus_)
        return QModelIndex();
    if (chosenRow() == -1 && count() > 0)
        return model_->index(action == MoveEnd ? count() - 1 : 0);
    return QListView::moveCursor(action, modifiers);
}

// Taking the focus chooses nothing and makes no entry current, so no entry looks chosen, or is
// announced to a screen reader as the focus, that is not.
void SortedListBox::focusInEvent(QFocusEvent *event)
{
    takingFocus_ = true;
    QListView::focusInEvent(event);
    takingFocus_ = false;
    viewport()->update();
}

void SortedListBox::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

// With no current entry the style marks none, so the list marks its own focus.
void SortedListBox::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (!currentIndex().isValid())
        drawFocusMark(this, viewport());
}

// Entries are chosen with the left button and the keys; other buttons do nothing here.
void SortedListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The press itself chooses: where the button is released does not matter, so the highlight,
    // chosenRow and the handler always agree. entryChosen is raised once per press on an item, also
    // when that item was chosen already.
    mousePressing_ = true;
    QListView::mousePressEvent(event);
    mousePressing_ = false;
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid() && pressed.row() == chosenRow())
        emit entryChosen();
}

void SortedListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & ~Qt::MouseButtons(Qt::LeftButton)) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void SortedListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void SortedListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

QItemSelectionModel::SelectionFlags SortedListBox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // Nothing unselects the chosen item: not a Ctrl+click or Ctrl+Space on it, nor a click beside
    // the items.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return flags;
}

void SortedListBox::onSelectionChanged()
{
    if (!mousePressing_ && chosenRow() >= 0)
        emit entryChosen();
}

} // namespace ostrane
