#include "window/sorted_list_box.h"

#include "window/focus_mark.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace ostrane {

// The list's rows over its entry lines: a row's text is decoded when the view asks for it.
class EntryListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }

    // The view asks for an index of every row when it lays them out; this answers without the
    // three virtual calls of the default.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || column != 0 || row < 0 || row >= lines_.size())
            return {};
        return createIndex(row, column);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= lines_.size())
            return {};
        // The display text only: no tooltip or any other role repeats an entry, password and all.
        if (role == Qt::DisplayRole)
            return lines_.at(index.row());
        return {};
    }

    const EntryLines &lines() const { return lines_; }

    void insertSorted(const QString &item)
    {
        const int row = int(lines_.sortedRowOf(item));
        beginInsertRows({}, row, row);
        lines_.insert(row, item);
        endInsertRows();
    }

    void mergeSorted(EntryLines added)
    {
        beginResetModel();
        lines_.mergeSorted(std::move(added));
        endResetModel();
    }

    void removeAt(int row)
    {
        beginRemoveRows({}, row, row);
        lines_.removeAt(row);
        endRemoveRows();
    }

    void clear()
    {
        beginResetModel();
        lines_.clear();
        endResetModel();
    }

private:
    EntryLines lines_;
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

bool SortedListBox::sortsBefore(const QString &a, const QString &b)
{
    return entryLineSortsBefore(a, b);
}

void SortedListBox::insertSorted(const QString &item)
{
    model_->insertSorted(item);
}

void SortedListBox::insertAllSorted(EntryLines items)
{
    // The model is reset, which leaves no item selected.
    if (!items.isEmpty())
        model_->mergeSorted(std::move(items));
}

void SortedListBox::insertAllSorted(const QStringList &items)
{
    EntryLines lines;
    for (const QString &item : items)
        lines.append(item);
    insertAllSorted(std::move(lines));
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
    return int(model_->lines().size());
}

QString SortedListBox::entryAt(int index) const
{
    return index >= 0 && index < count() ? model_->lines().at(index) : QString();
}

int SortedListBox::rowOf(const QString &item) const
{
    // Equal items sort together, just before the place the item would be added at.
    const EntryLines &lines = model_->lines();
    for (qsizetype row = lines.sortedRowOf(item); row-- > 0 && !sortsBefore(lines.at(row), item);) {
        if (lines.at(row) == item)
            return int(row);
    }
    return -1;
}

int SortedListBox::chosenRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

const EntryLines &SortedListBox::entries() const
{
    return model_->lines();
}

QStringList SortedListBox::items() const
{
    return model_->lines().texts();
}

void SortedListBox::setCover(QWidget *cover)
{
    cover_ = cover;
    cover_->installEventFilter(this);
    setCovered(!cover_->isHidden());
}

bool SortedListBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cover_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setCovered(event->type() == QEvent::ShowToParent);
    return QListView::eventFilter(watched, event);
}

void SortedListBox::setCovered(bool covered)
{
    covered_ = covered;
    if (!covered_ && layoutWaiting_)
        doItemsLayout();
}

// Laying out walks every row; under the cover nobody sees them, so it waits for the cover to hide.
void SortedListBox::doItemsLayout()
{
    layoutWaiting_ = covered_;
    if (!covered_)
        QListView::doItemsLayout();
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
        return model_->index(action == MoveEnd ? count() - 1 : 0, 0);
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
