#include "window/sorted_list_box.h"

#include "window/focus_mark.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ostrane {

// The list's rows over its entry lines: a row's text is decoded when the view asks for it.
class EntryListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }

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

    int insertSorted(const QString &item)
    {
        const int row = int(lines_.sortedRowOf(item));
        beginInsertRows({}, row, row);
        lines_.insert(row, item);
        endInsertRows();
        return row;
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

// The list's scroll bar. An Add or a Delete changes its range, and Qt's scroll bar repaints at
// every change of range; in a long list that mostly moves no pixel of it (the handle stays where
// and as long as it was), and painting a scroll bar takes the style longer than everything else
// an Add does. So it repaints only when what it shows changes: the handle's place or length, an
// end of the range reached or left (the style greys the arrow at an end), or whether there is a
// range at all.
class RowScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange || look() != painted_)
            QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent *event) override
    {
        painted_ = look();
        QScrollBar::paintEvent(event);
    }

private:
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool ranged = false;
        bool operator==(const Look &) const = default;
    };

    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                option.sliderValue == option.minimum, option.sliderValue == option.maximum,
                option.minimum < option.maximum};
    }

    std::optional<Look> painted_; // none until the first paint
};

SortedListBox::SortedListBox(QWidget *parent) : QListView(parent), model_(new EntryListModel(this))
{
    setVerticalScrollBar(new RowScrollBar(Qt::Vertical, this));
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The scroll bar counts rows, whatever the style prefers.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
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
    const int row = model_->insertSorted(item);
    showRowsChangedFrom(row, row == count() - 1);
}

void SortedListBox::insertAllSorted(EntryLines items)
{
    // The model is reset, which leaves no item selected.
    if (!items.isEmpty()) {
        model_->mergeSorted(std::move(items));
        rowHeight_ = -1;
    }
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
    showRowsChangedFrom(index, index == count());
}

void SortedListBox::clear()
{
    model_->clear();
    rowHeight_ = -1;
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

int SortedListBox::rowHeight() const
{
    if (rowHeight_ < 0) {
        // The last entry stands for all: the rows' text is of one font and one line.
        rowHeight_ = 0;
        if (const int last = count() - 1; last >= 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            const QModelIndex sample = model_->index(last, 0);
            rowHeight_ = std::max(0, itemDelegateForIndex(sample)->sizeHint(option, sample).height());
        }
    }
    return rowHeight_;
}

QRect SortedListBox::visualRect(const QModelIndex &index) const
{
    const int height = rowHeight();
    if (!index.isValid() || index.model() != model_ || index.row() >= count() || height == 0)
        return {};
    return QRect(0, index.row() * height - verticalOffset(), viewport()->width(), height);
}

QModelIndex SortedListBox::indexAt(const QPoint &point) const
{
    const int height = rowHeight();
    const int y = point.y() + verticalOffset();
    if (height == 0 || point.x() < 0 || point.x() >= viewport()->width() || y < 0 || y / height >= count())
        return {};
    return model_->index(y / height, 0);
}

int SortedListBox::horizontalOffset() const
{
    return 0; // a line longer than the list is cut off, never scrolled to
}

int SortedListBox::verticalOffset() const
{
    return verticalScrollBar()->value() * rowHeight();
}

// Scrolls as little as brings the row into view, or puts it at the top, centre or bottom, counting
// only the rows that fit on screen whole.
void SortedListBox::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible) {
        if (area.contains(rect)) {
            viewport()->update(rect);
            return;
        }
        if (rect.top() < area.top())
            hint = PositionAtTop;
        else if (rect.bottom() > area.bottom())
            hint = PositionAtBottom;
        else
            return;
    }
    const int row = index.row();
    const int rowsOnScreen = std::min(row + 1, std::max(1, area.height() / rect.height()));
    switch (hint) {
    case PositionAtTop:
        verticalScrollBar()->setValue(row);
        break;
    case PositionAtBottom:
        verticalScrollBar()->setValue(row - rowsOnScreen + 1);
        break;
    case PositionAtCenter:
        verticalScrollBar()->setValue(row - rowsOnScreen / 2);
        break;
    case EnsureVisible:
        break;
    }
}

void SortedListBox::doItemsLayout()
{
    rowHeight_ = -1; // the font or the style may have changed
    QAbstractItemView::doItemsLayout();
}

// The scroll bar moves by rows, a page being the rows that fit whole; a list that fits needs none
// (its page is then the whole list and a step past it, as Qt's list view makes it).
void SortedListBox::updateGeometries()
{
    const int rows = count();
    const int height = rowHeight();
    QScrollBar *bar = verticalScrollBar();
    if (geometry().isEmpty() || rows == 0 || height == 0) {
        bar->setRange(0, 0);
    } else {
        const int viewportHeight = viewport()->height();
        const int page = qint64(rows) * height <= viewportHeight ? rows + 1 : viewportHeight / height;
        bar->setSingleStep(1);
        bar->setPageStep(page);
        bar->setRange(0, std::max(0, rows - page));
    }
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

// The scroll bar counts rows: the rows on screen move by as many rows' height.
void SortedListBox::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    const int pixels = dy * rowHeight();
    scrollDirtyRegion(0, pixels);
    viewport()->scroll(0, pixels);
}

// A press chooses the row under it; a rectangle (from the keys) the rows between its corners.
void SortedListBox::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex first = indexAt(rect.topLeft());
    const QModelIndex last = rect.size() == QSize(1, 1) ? first : indexAt(rect.bottomRight());
    QItemSelection selection;
    if (first.isValid() && last.isValid())
        selection.select(first.row() <= last.row() ? first : last, first.row() <= last.row() ? last : first);
    selectionModel()->select(selection, command);
}

QRegion SortedListBox::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid() && range.model() == model_) {
            const QRect top = visualRect(model_->index(range.top(), 0));
            const QRect shown =
                top.united(visualRect(model_->index(range.bottom(), 0))).intersected(viewport()->rect());
            if (!shown.isEmpty())
                region += shown;
        }
    }
    return region;
}

// Rows come and go through this list's own operations, which show the change at once: the view's
// own full relayout is not needed.
void SortedListBox::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
}

void SortedListBox::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void SortedListBox::showRowsChangedFrom(int row, bool lastRowChanged)
{
    const int height = rowHeight();
    if (lastRowChanged) {
        rowHeight_ = -1;
        if (rowHeight() != height) {
            updateGeometries();
            viewport()->update();
            return;
        }
    }
    updateGeometries();
    const int top = std::max(0, row * height - verticalOffset());
    if (top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}

// A screen reader is told of the focus and the selection by row.
void SortedListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    // The list's own focus mark shows exactly while no entry is current.
    if (current.isValid() != previous.isValid())
        viewport()->update();
    QAbstractItemView::currentChanged(current, previous);
}

void SortedListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (QAccessible::isActive()) {
        const auto tell = [this](const QItemSelection &rows, QAccessible::Event what) {
            if (const QModelIndex row = rows.indexes().value(0); row.isValid()) {
                QAccessibleEvent event(this, what);
                event.setChild(row.row());
                QAccessible::updateAccessibility(&event);
            }
        };
        tell(selected, QAccessible::SelectionAdd);
        tell(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

// Under a style that marks the row under the mouse, the list knows which it is.
bool SortedListBox::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        hovered_ = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        hovered_ = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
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
// wherever the view's current item happens to be. A page moves by one less than the rows that fit
// whole, so the row at one edge ends at the other.
QModelIndex SortedListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(modifiers);
    const int rows = count();
    if (takingFocus_ || rows == 0)
        return QModelIndex();
    if (chosenRow() == -1)
        return model_->index(action == MoveEnd ? rows - 1 : 0, 0);
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model_->index(0, 0);
    const int row = current.row();
    const int height = rowHeight();
    const int viewportHeight = viewport()->height();
    const int page = height > 0 && height < viewportHeight ? viewportHeight / height - 1 : 1;
    int to = row;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = row + 1;
        break;
    case MovePageUp:
        to = row - page;
        break;
    case MovePageDown:
        to = row + page;
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model_->index(std::clamp(to, 0, rows - 1), 0);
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

// Paints the rows the event covers, each as the view's own painting would; with no current entry
// the style marks none, so the list marks its own focus.
void SortedListBox::paintEvent(QPaintEvent *event)
{
    if (const int height = rowHeight(); height > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QStyle::State state = option.state;
        const QModelIndex current = currentIndex();
        const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
        const bool copying = rowPicturesFit(option);
        QPainter painter(viewport());
        const QRect area = event->rect();
        const int last = std::min(count() - 1, (area.bottom() + verticalOffset()) / height);
        for (int row = std::max(0, (area.top() + verticalOffset()) / height); row <= last; ++row) {
            const QModelIndex index = model_->index(row, 0);
            option.rect = visualRect(index);
            option.state = state;
            if (selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (focus && index == current)
                option.state |= QStyle::State_HasFocus;
            option.state.setFlag(QStyle::State_MouseOver, index == hovered_);
            if (state & QStyle::State_Enabled)
                option.palette.setCurrentColorGroup(QPalette::Normal);
            paintRow(painter, option, index, copying);
        }
        // Twice as many pictures as the rows on screen at most: those copied least recently go.
        if (const qsizetype most = 2 * (viewport()->height() / height + 1); rowPictures_.size() > most) {
            rowPictures_.removeIf(
                [this, most](const auto &kept) { return kept.value().copiedAt + quint64(most) <= copies_; });
        }
    }
    if (!currentIndex().isValid())
        drawFocusMark(this, viewport());
}

// Laying out and drawing a row's text takes the style about 50 µs, and a change repaints each row
// on screen below it (and the focus mark that a "Delete" brings, or the focus coming back, every
// row). So a row is painted once into a picture over the list's background, and copied from there
// while it shows in the same state, at its place or at the place a change moved it to. A copy is
// made only where it gives exactly the pixels of painting in place: not over a background of more
// than one colour, nor at a fractional device pixel ratio, nor of the row with the focus frame or
// under the mouse, which a style may draw with gradients that round by where they are drawn.
void SortedListBox::paintRow(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                             bool copying)
{
    // Pictures are found by the entry's bytes as the list file stores them, never by its text.
    const QByteArrayView stored = model_->lines().storedBytesAt(index.row());
    if (!copying || stored.isEmpty() || (option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver))) {
        itemDelegateForIndex(index)->paint(&painter, option, index);
        return;
    }
    QByteArray key = stored.toByteArray();
    key.append(reinterpret_cast<const char *>(&option.state), sizeof option.state);
    RowPicture &kept = rowPictures_[key];
    if (kept.picture.isNull()) {
        const qreal ratio = viewport()->devicePixelRatioF();
        kept.picture = QPixmap(option.rect.size() * int(ratio));
        kept.picture.setDevicePixelRatio(ratio);
        kept.picture.fill(viewport()->palette().color(viewport()->backgroundRole()));
        QPainter onPicture(&kept.picture);
        QStyleOptionViewItem at = option;
        at.rect.moveTopLeft({0, 0});
        itemDelegateForIndex(index)->paint(&onPicture, at, index);
    }
    kept.copiedAt = ++copies_;
    painter.drawPixmap(option.rect.topLeft(), kept.picture);
}

// Whether rows may be copied from pictures; those painted for another width, palette, font or
// style are dropped.
bool SortedListBox::rowPicturesFit(const QStyleOptionViewItem &option)
{
    const qreal ratio = viewport()->devicePixelRatioF();
    const QString paintedFor = QStringLiteral("%1 %2 %3 %4 %5 ")
                                   .arg(viewport()->width())
                                   .arg(rowHeight())
                                   .arg(ratio)
                                   .arg(option.palette.cacheKey())
                                   .arg(quintptr(style())) +
                               option.font.key();
    if (paintedFor != rowPicturesFor_) {
        rowPictures_.clear();
        rowPicturesFor_ = paintedFor;
    }
    return viewport()->autoFillBackground() &&
           viewport()->palette().brush(viewport()->backgroundRole()).style() == Qt::SolidPattern &&
           ratio == std::floor(ratio);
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
