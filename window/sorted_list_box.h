#pragma once

#include "store/entry_lines.h"

#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStringList>

namespace ostrane {

class EntryListModel;

// A list box that keeps its items sorted: an added item takes its place in ascending order of
// the item texts with letter case ignored (Unicode case folding, the same on every machine), after
// any item equal to it but for case. One item at a time can be selected, and once chosen one stays
// chosen until it is removed or the list cleared; the operations say what they do to the list.
// It is a QListView, so that assistive tools meet a list of items, but places, paints and moves
// between its rows itself: QListView lays every row out again after each added or removed one.
class SortedListBox : public QListView {
    Q_OBJECT
public:
    explicit SortedListBox(QWidget *parent = nullptr);

    // Adds the item at its sorted place; it is not selected.
    void insertSorted(const QString &item);
    // Adds many items, with the same result as adding them one by one in this order.
    void insertAllSorted(EntryLines items);
    void insertAllSorted(const QStringList &items);
    // Removes the item at `index`, which must be a valid index; if it was selected, none is now.
    void removeAt(int index);
    void clear();

    int count() const;
    // The item's text; at count(), one past the last item, the empty text.
    QString entryAt(int index) const;
    // The index of an item with exactly this text, or -1 when there is none.
    int rowOf(const QString &item) const;
    // The selected item's index, or -1 when none is selected.
    int chosenRow() const;

    // The items as the list file stores them, in list order.
    const EntryLines &entries() const;
    // Every item's text, in list order.
    QStringList items() const;

    // Whether a sorts before b.
    static bool sortsBefore(const QString &a, const QString &b);

    // Every row is as high as the last one asks to be, so a row's place follows from its index:
    // nothing is laid out row by row, and no step grows with the length of the list.
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

signals:
    // The user chose an item with the mouse or the keyboard: once per press on an item (also on
    // the item already chosen), and whenever the keys or a drag choose another.
    void entryChosen();

protected:
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    void onSelectionChanged();
    int rowHeight() const;
    // Shows a change of the rows from `row` on: the scroll range, and a repaint of the rows on
    // screen that moved.
    void showRowsChangedFrom(int row, bool lastRowChanged);
    void paintRow(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index, bool copying);
    bool rowPicturesFit(const QStyleOptionViewItem &option);

    EntryListModel *model_;
    bool mousePressing_ = false;
    bool takingFocus_ = false;
    mutable int rowHeight_ = -1; // -1 until asked for after a change that may alter it
    QPersistentModelIndex hovered_;

    // Rows as the style painted them, by their stored bytes and their state, while they are on
    // screen: see paintRow.
    struct RowPicture {
        QPixmap picture;
        quint64 copiedAt = 0; // the count of copies made when this one was last copied
    };
    QHash<QByteArray, RowPicture> rowPictures_;
    QString rowPicturesFor_; // what they were painted for: size, palette, font and style
    quint64 copies_ = 0;
};

} // namespace ostrane
