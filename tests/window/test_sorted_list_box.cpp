/*
 * Checks SortedListBox against Qt's own behaviour. Its ordering must match a case-insensitive
 * QString::compare, and adding many items must give the same rows as adding them one at a time.
 * Its row geometry, hit tests, cursor moves and scrolling must match a QListView set up with
 * uniform rows over the same entries. Screen grabs check that rows and the scroll bar, after a
 * change, look exactly as a fresh paint would. Each view is shown and waited on before anything is
 * measured, because sizes and scroll ranges are only settled once it is on screen.
 */
#include "window/sorted_list_box.h"

#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

using namespace ostrane;

namespace {

// Short texts from a small alphabet, so that many are equal but for letter case.
QStringList mixedItems(int count, quint32 seed)
{
    // Seven characters, holding case pairs including é/É plus a space. Each item is zero to three
    // of them followed by a digit from 0 to 2, so items such as "aB1" and "Ab1" often differ only
    // in case.
    const QString alphabet = QStringLiteral("aAbB\u00e9\u00c9 ");
    QRandomGenerator random(seed);
    QStringList items;
    for (int i = 0; i < count; ++i) {
        QString item;
        for (int n = random.bounded(4); n > 0; --n)
            item += alphabet.at(random.bounded(alphabet.size()));
        items.append(item + QString::number(random.bounded(3)));
    }
    return items;
}

// The protected cursor moves and offsets of both lists, to compare them.
struct ReferenceList : QListView {
    using QListView::moveCursor;
    using QListView::verticalOffset;
    // The cursor actions that both lists are put through, from the same current row, in
    // placesRowsLikeQtsListView.
    static constexpr CursorAction kActions[] = {MoveUp,  MoveDown,   MoveLeft,     MoveRight, MoveHome,
                                                MoveEnd, MovePageUp, MovePageDown, MoveNext,  MovePrevious};
};
struct MovableList : SortedListBox {
    using SortedListBox::moveCursor;
    using SortedListBox::verticalOffset;
};

} // namespace

class TestSortedListBox : public QObject {
    Q_OBJECT
private slots:
    void ordersLikeQtIgnoringCase();
    void addingManyEqualsAddingOneByOne_data();
    void addingManyEqualsAddingOneByOne();
    void equalItemsGoAfterExistingOnes();
    void listPastTheEndIsEmpty();
    void removingTheSelectedItemLeavesNoneSelected();
    void placesRowsLikeQtsListView_data();
    void placesRowsLikeQtsListView();
    void repaintsWhatAChangeMoved();
    void movedRowsLookAsPaintedInPlace();
    void scrollBarLooksAsPaintedAfresh_data();
    void scrollBarLooksAsPaintedAfresh();
};

void TestSortedListBox::ordersLikeQtIgnoringCase()
{
    // ASCII letters and punctuation around the case gap, letters beyond ASCII with and without a
    // case pair, and characters outside the 16-bit range.
    const QStringList pieces = {"a",      "A",      "z",      "Z",      "[",          "_",          "`",
                                "{",      "0",      " ",      ":",      "\u00e9",     "\u00c9",     "\u00df",
                                "\u0130", "\u03a3", "\u03c3", "\u03c2", "\U00010400", "\U00010428", "\u20ac"};
    QRandomGenerator random(7);
    auto text = [&] {
        QString t;
        for (int n = random.bounded(5); n > 0; --n)
            t += pieces.at(random.bounded(pieces.size()));
        return t;
    };
    // About a quarter of the pairs use a.toUpper() as b, so they compare equal ignoring case. For
    // a = "é" and b = "É", compare gives 0, so sortsBefore must return false.
    for (int i = 0; i < 20000; ++i) {
        const QString a = text();
        const QString b = random.bounded(4) == 0 ? a.toUpper() : text();
        QVERIFY2(SortedListBox::sortsBefore(a, b) == (QString::compare(a, b, Qt::CaseInsensitive) < 0),
                 qPrintable(a + " / " + b));
    }
}

void TestSortedListBox::addingManyEqualsAddingOneByOne_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("added");
    // Fixed seeds, so each data row gives the same items on every run.
    QTest::newRow("into an empty list") << QStringList{} << mixedItems(500, 1);
    QTest::newRow("into a filled list") << mixedItems(200, 2) << mixedItems(300, 3);
    QTest::newRow("already sorted") << QStringList{} << QStringList{"a", "A", "b", "B"};
    // A line outside the list file's code page is kept as text, not as stored bytes.
    QTest::newRow("one not storable, in order") << QStringList{} << QStringList{"a", "b", "\u4E2D"};
    QTest::newRow("one not storable, out of order") << QStringList{} << QStringList{"\u4E2D", "a", "b"};
}

void TestSortedListBox::addingManyEqualsAddingOneByOne()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, added);
    SortedListBox oneByOne;
    SortedListBox many;
    for (const QString &item : existing) {
        oneByOne.insertSorted(item);
        many.insertSorted(item);
    }
    for (const QString &item : added)
        oneByOne.insertSorted(item);
    // The bulk insert must place items that are equal ignoring case in the same order as repeated
    // single inserts. The result must also be sorted under sortsBefore itself.
    many.insertAllSorted(added);
    const QStringList items = many.items();
    QCOMPARE(items, oneByOne.items());
    QVERIFY(std::is_sorted(items.cbegin(), items.cend(), SortedListBox::sortsBefore));
}

void TestSortedListBox::equalItemsGoAfterExistingOnes()
{
    SortedListBox list;
    for (const char *item : {"Mail", "bank", "MAIL", "Bank", "mail"})
        list.insertSorted(QString::fromUtf8(item));
    // "Mail", "MAIL" and "mail" compare equal, so each one goes after the equal ones already there
    // and they keep insertion order. The same holds for "bank" before "Bank".
    QCOMPARE(list.items(), QStringList({"bank", "Bank", "Mail", "MAIL", "mail"}));
}

void TestSortedListBox::listPastTheEndIsEmpty()
{
    SortedListBox list;
    // Asking past the end gives a null string rather than failing. With nothing current, chosenRow
    // is -1.
    QCOMPARE(list.entryAt(0), QString());
    list.insertSorted("x");
    QCOMPARE(list.entryAt(list.count()), QString());
    QCOMPARE(list.chosenRow(), -1);
}

void TestSortedListBox::removingTheSelectedItemLeavesNoneSelected()
{
    SortedListBox list;
    list.insertAllSorted({"a", "b", "c"});
    list.setCurrentIndex(list.model()->index(1, 0));
    QCOMPARE(list.chosenRow(), 1);
    list.removeAt(0);
    QCOMPARE(list.chosenRow(), 0); // the same item, moved up
    list.removeAt(0);
    // Removing the current item leaves no row chosen; the current row does not move on to "c".
    QCOMPARE(list.chosenRow(), -1);
    QCOMPARE(list.items(), QStringList{"c"});
}

void TestSortedListBox::placesRowsLikeQtsListView_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pageRows");    // whole rows the list shows
    QTest::addColumn<int>("extraPixels"); // and this much of one more
    QTest::addColumn<int>("scrolledTo");
    // The viewport is pageRows whole rows plus extraPixels. For example, "under one row high" is 0
    // rows plus 8 pixels.
    QTest::newRow("fits with room to spare") << 5 << 10 << 4 << 0;
    QTest::newRow("fits exactly") << 10 << 10 << 0 << 0;
    QTest::newRow("long, at the top") << 300 << 12 << 5 << 0;
    QTest::newRow("long, scrolled") << 300 << 12 << 5 << 117;
    // A value of 1000 is past the maximum, and setValue clamps it on both bars, so they still
    // agree.
    QTest::newRow("long, scrolled past the end") << 300 << 12 << 0 << 1000;
    QTest::newRow("under two rows high") << 40 << 1 << 6 << 9;
    QTest::newRow("under one row high") << 40 << 0 << 8 << 3;
}

// The list places its rows by their index alone, with no layout of each row; placing, hitting,
// scrolling to and moving between rows must give what Qt's own list view, laid out row by row over
// the same entries at the same size, gives.
void TestSortedListBox::placesRowsLikeQtsListView()
{
    QFETCH(int, rows);
    QFETCH(int, pageRows);
    QFETCH(int, extraPixels);
    QFETCH(int, scrolledTo);
    MovableList list;
    QStringList entries;
    for (int i = 0; i < rows; ++i)
        entries.append(QStringLiteral("entry %1 : user : pw").arg(1000 + i));
    list.insertAllSorted(entries);
    QStringListModel model(list.items());
    ReferenceList reference;
    reference.setModel(&model);
    reference.setUniformItemSizes(true);
    // With per-item scrolling, the scroll bar value counts rows, so scrolledTo 117 puts row 117 at
    // the top.
    reference.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    reference.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reference.setSelectionMode(QAbstractItemView::SingleSelection);
    const int rowHeight = reference.sizeHintForRow(0);
    QVERIFY(rowHeight > 0);
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(&list), static_cast<QAbstractItemView *>(&reference)}) {
        // Adding the frame on both sides makes the viewport exactly pageRows*rowHeight +
        // extraPixels high in both views.
        view->resize(240, pageRows * rowHeight + extraPixels + 2 * static_cast<QFrame *>(view)->frameWidth());
        view->show();
        view->doItemsLayout();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&list) && QTest::qWaitForWindowExposed(&reference));
    // Checked first, so that every later comparison is made at the same size.
    QCOMPARE(list.viewport()->height(), reference.viewport()->height());
    QCOMPARE(list.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
    QCOMPARE(list.verticalScrollBar()->pageStep(), reference.verticalScrollBar()->pageStep());
    list.verticalScrollBar()->setValue(scrolledTo);
    reference.verticalScrollBar()->setValue(scrolledTo);
    QCOMPARE(list.verticalOffset(), reference.verticalOffset());

    const QRect shown = list.viewport()->rect();
    for (int row = 0; row < rows; ++row) {
        const QRect mine = list.visualRect(list.model()->index(row, 0));
        const QRect theirs = reference.visualRect(model.index(row, 0));
        QCOMPARE(mine.top(), theirs.top());
        QCOMPARE(mine.height(), theirs.height());
        // Tops and heights must match in full, but widths only within the viewport.
        QCOMPARE(mine.intersected(shown), theirs.intersected(shown));
    }
    // y runs from two pixels above the viewport to two past its bottom, and x includes one pixel
    // past the right edge. Misses must then agree too, as row -1 on both.
    for (int y = -2; y < shown.height() + 2; ++y) {
        for (int x : {0, shown.width() / 2, shown.width() - 1, shown.width()})
            QCOMPARE(list.indexAt({x, y}).row(), reference.indexAt({x, y}).row());
    }

    // Rows at the ends, the middle, the scrolled-to row and one page below it. Rows out of range,
    // such as 1000 in the past-the-end case, are skipped.
    const QList<int> from{0, 1, rows / 2, rows - 2, rows - 1, scrolledTo, scrolledTo + pageRows};
    for (int row : from) {
        if (row < 0 || row >= rows)
            continue;
        list.setCurrentIndex(list.model()->index(row, 0));
        reference.setCurrentIndex(model.index(row, 0));
        for (auto action : ReferenceList::kActions)
            QCOMPARE(list.moveCursor(action, {}).row(), reference.moveCursor(action, {}).row());
        for (auto hint : {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                          QAbstractItemView::PositionAtBottom, QAbstractItemView::PositionAtCenter}) {
            // The scroll position is reset before each hint, so every hint starts from the same
            // place.
            list.verticalScrollBar()->setValue(scrolledTo);
            reference.verticalScrollBar()->setValue(scrolledTo);
            list.scrollTo(list.model()->index(row, 0), hint);
            reference.scrollTo(model.index(row, 0), hint);
            QCOMPARE(list.verticalScrollBar()->value(), reference.verticalScrollBar()->value());
        }
    }
}

// Adding or removing a row repaints the rows on screen from it down, and nothing when it is
// below them; the rest of the list stays as painted.
void TestSortedListBox::repaintsWhatAChangeMoved()
{
    // Gathers the region of every paint since painted was last cleared.
    struct PaintedList : SortedListBox {
        QRegion painted;
        void paintEvent(QPaintEvent *event) override
        {
            painted += event->region();
            SortedListBox::paintEvent(event);
        }
    } list;
    QStringList entries;
    for (int i = 0; i < 100; ++i)
        entries.append(QStringLiteral("entry %1").arg(100 + 2 * i));
    list.insertAllSorted(entries);
    list.resize(200, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Lets the first paint finish, so it is not counted once painted is cleared.
    QApplication::processEvents();
    const int rowHeight = list.visualRect(list.model()->index(0, 0)).height();
    const QRect shown = list.viewport()->rect();

    list.painted = {};
    list.insertSorted("entry 105"); // the fourth row
    QTRY_VERIFY(!list.painted.isEmpty());
    // After the first paint arrives, any pending ones are flushed, so the whole region is
    // compared.
    QApplication::processEvents();
    QCOMPARE(list.painted, QRegion(QRect(0, 3 * rowHeight, shown.width(), shown.height() - 3 * rowHeight)));

    list.painted = {};
    list.removeAt(1);
    QTRY_VERIFY(!list.painted.isEmpty());
    QApplication::processEvents();
    QCOMPARE(list.painted, QRegion(QRect(0, rowHeight, shown.width(), shown.height() - rowHeight)));

    list.painted = {};
    // After the changes above, "entry 250" is at row 75, so "entry 251" lands at row 76. Removing
    // row 80, below it, leaves it at row 76. Both rows are off screen, so the wait must see no
    // paint at all.
    list.insertSorted("entry 251"); // far below the rows on screen
    list.removeAt(80);
    QTest::qWait(50);
    QCOMPARE(list.painted, QRegion());
    QCOMPARE(list.entryAt(76), QStringLiteral("entry 251"));
}

// The list's viewport as it is on screen: what the window's backing store holds, not a fresh
// paint.
QImage shownRows(QAbstractItemView &list)
{
    // Takes the viewport's offset within the window, since grabWindow takes coordinates relative
    // to that window.
    const QPoint at = list.viewport()->mapTo(&list, QPoint());
    return list.screen()
        ->grabWindow(list.winId(), at.x(), at.y(), list.viewport()->width(), list.viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void showFocused(QAbstractItemView &list)
{
    list.resize(220, 160);
    list.show();
    list.activateWindow();
    // Waits until the window is active, so the active, focused selection colours are the ones
    // drawn.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.setFocus();
    QApplication::processEvents();
}

// Rows copied to a new place after changes look exactly as rows painted in place: the list after
// adding and removing rows around the chosen one, pixel for pixel against Qt's own list view
// showing the same rows in the same state.
void TestSortedListBox::movedRowsLookAsPaintedInPlace()
{
    SortedListBox list;
    QStringList entries;
    for (int i = 0; i < 60; ++i)
        entries.append(QStringLiteral("entry %1 : user : pw-%2").arg(100 + 10 * i).arg(i * 7919 % 1000));
    list.insertAllSorted(entries);
    showFocused(list);
    list.setCurrentIndex(list.model()->index(3, 0));
    QApplication::processEvents();
    // "entry 0001" sorts first, pushing the chosen row from 3 to 4. Row 6 is removed below it.
    // "entry 135" goes after "entry 130", which is now row 4, so it lands at row 5 and the chosen
    // row stays 4.
    list.insertSorted("entry 0001 : first : now");
    list.removeAt(6);
    list.insertSorted("entry 135 : between : rows");
    QApplication::processEvents();
    const QImage changed = shownRows(list);
    const int chosen = list.chosenRow();
    QCOMPARE(chosen, 4);

    QStringListModel model(list.items());
    QListView reference;
    reference.setModel(&model);
    reference.setUniformItemSizes(true);
    reference.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showFocused(reference);
    // The reference shows the same items with the same current row. Any pixel difference must
    // therefore come from how the list moved rows it had already painted.
    reference.setCurrentIndex(model.index(chosen, 0));
    QApplication::processEvents();
    QCOMPARE(changed, shownRows(reference));

    // In windows that are not active, with no focus, alike too.
    list.removeAt(8);
    // The same row is removed from both, so they still match. Activating another window then makes
    // both draw as inactive.
    model.removeRow(8);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QApplication::processEvents();
    QCOMPARE(shownRows(list), shownRows(reference));
}

// The scroll bar as it is on screen.
QImage shownScrollBar(QAbstractItemView &list)
{
    const QScrollBar *bar = list.verticalScrollBar();
    const QPoint at = bar->mapTo(&list, QPoint());
    return list.screen()
        ->grabWindow(list.winId(), at.x(), at.y(), bar->width(), bar->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void TestSortedListBox::scrollBarLooksAsPaintedAfresh_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("scrolledToEnd");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("removed"); // rows removed from the start, after the adding
    QTest::addColumn<bool>("repaints");
    const QStringList below{QStringLiteral("entry 5551"), QStringLiteral("entry 5552")};
    // Entries run from 1000 to 4998, so 5551 and 5552 sort last, below every row on screen.
    QTest::newRow("long list, entries added below the rows on screen") << 2000 << false << below << 0 << false;
    QTest::newRow("long list, rows removed at the top") << 2000 << false << QStringList{} << 3 << false;
    QTest::newRow("scrolled to the end, entries added") << 2000 << true << below << 0 << true;
    QTest::newRow("scrolled to the end, rows removed") << 2000 << true << QStringList{} << 2 << true;
    QTest::newRow("short list, grows past the rows on screen")
        << 3 << false << below + below + below + below << 0 << true;
    QTest::newRow("a list of three pages, shrinks to a few rows past the rows on screen")
        << 30 << false << QStringList{} << 15 << true;
    // "entry 0" sorts before "entry 1000", at the top.
    QTest::newRow("a list of a few pages, an entry added") << 24 << false << QStringList{"entry 0"} << 0 << true;
}

// A change of range repaints the scroll bar only when it changes what the scroll bar shows: what
// the window holds afterwards is what a fresh paint gives.
void TestSortedListBox::scrollBarLooksAsPaintedAfresh()
{
    QFETCH(int, entries);
    QFETCH(bool, scrolledToEnd);
    QFETCH(QStringList, added);
    QFETCH(int, removed);
    QFETCH(bool, repaints);
    // Counts paint events reaching the scroll bar without ever blocking them. It is installed only
    // after the first paints have settled.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    SortedListBox list;
    QStringList items;
    for (int i = 0; i < entries; ++i)
        items.append(QStringLiteral("entry %1").arg(1000 + 2 * i));
    list.insertAllSorted(items);
    list.resize(200, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    if (scrolledToEnd)
        list.scrollToBottom();
    QTest::qWait(50);
    list.verticalScrollBar()->installEventFilter(&count);

    for (const QString &entry : added)
        list.insertSorted(entry);
    for (int i = 0; i < removed; ++i)
        list.removeAt(0);
    QTest::qWait(50);
    QVERIFY(list.verticalScrollBar()->isVisible());
    const QImage shown = shownScrollBar(list);
    // Rows marked false expect no paint of the scroll bar at all; rows marked true expect at least
    // one.
    QCOMPARE(count.paints > 0, repaints);

    const int paintsBefore = count.paints;
    // Forces a fresh paint. Matching the earlier grab shows that any skipped repaint left nothing
    // stale on screen.
    list.verticalScrollBar()->update();
    QTRY_VERIFY(count.paints > paintsBefore);
    QApplication::processEvents();
    QCOMPARE(shown, shownScrollBar(list));
}

QTEST_MAIN(TestSortedListBox)
#include "test_sorted_list_box.moc"
