#include "window/sorted_list_box.h"

#include <QRandomGenerator>
#include <QTest>

using namespace ostrane;

namespace {

// Short texts from a small alphabet, so that many are equal but for letter case.
QStringList mixedItems(int count, quint32 seed)
{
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
    QCOMPARE(list.items(), QStringList({"bank", "Bank", "Mail", "MAIL", "mail"}));
}

void TestSortedListBox::listPastTheEndIsEmpty()
{
    SortedListBox list;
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
    QCOMPARE(list.chosenRow(), -1);
    QCOMPARE(list.items(), QStringList{"c"});
}

QTEST_MAIN(TestSortedListBox)
#include "test_sorted_list_box.moc"
