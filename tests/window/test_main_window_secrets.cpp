// A password leaves the window only through "Copy PW": no key, mouse button, tooltip or undo of
// the list or the boxes hands one out, and the keys and buttons that choose an entry are the
// ones a user expects.

#include "runtime/recording_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

using namespace ostrane;
using namespace windowdriving;

namespace {

// Where RecordingServices keeps the list file. Each test seeds it with listFileOf before
// constructing MainWindow, because the constructor reads it.
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
// These are "program : user : password" entries, given in the order the list sorts them, so
// items() after loading compares equal to this list. The password is the last space-separated
// word, e.g. "s3cret-1".
const QStringList kEntries = {"Bank : me : s3cret-1", "Mail : you : s3cret-2", "Shop : us : s3cret-3"};
// init puts this on the clipboard before every test, so a copied password would show up as changed
// clipboard text.
const QString kUntouched = QStringLiteral("what the clipboard held before");

// Returns the centre of a row's visual rectangle in viewport coordinates, which is what mouse,
// help and wheel events sent to the viewport expect.
QPoint centreOf(SortedListBox *list, int row)
{
    return list->visualRect(list->model()->index(row, 0)).center();
}

} // namespace

class TestMainWindowSecrets : public QObject {
    Q_OBJECT
private slots:
    void init();
    void listCopyKeysCopyNothing_data();
    void listCopyKeysCopyNothing();
    void hoveringAnEntryShowsNoTooltip();
    void otherButtonsChooseNothing_data();
    void otherButtonsChooseNothing();
    void firstKeyWithNothingChosenChoosesFromTheTop_data();
    void firstKeyWithNothingChosenChoosesFromTheTop();
    void undoBringsNothingBack_data();
    void undoBringsNothingBack();
    void secondSpaceAfterDeleteDoesNotExit_data();
    void secondSpaceAfterDeleteDoesNotExit();
    void longEntryIsCutOffNotScrolled();
};

// QtTest calls init before every test function and every data row, so each row starts from the
// same clipboard text.
void TestMainWindowSecrets::init()
{
    QGuiApplication::clipboard()->setText(kUntouched);
}

void TestMainWindowSecrets::listCopyKeysCopyNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

// Row 1 is chosen first, so the key has a password it could copy. The checks cover the system
// clipboard, the list (a cut must remove nothing) and the clipboard writes RecordingServices
// counted.
void TestMainWindowSecrets::listCopyKeysCopyNothing()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(kEntries));
    MainWindow window(services);
    showUnlocked(window);
    clickItem(window, 1);
    QTest::keyClick(window.entryList, Qt::Key(key), modifiers);
    QCOMPARE(QGuiApplication::clipboard()->text(), kUntouched);
    QCOMPARE(window.entryList->items(), kEntries);
    QCOMPARE(services.clipboardWrites, 0);
}

void TestMainWindowSecrets::hoveringAnEntryShowsNoTooltip()
{
    RecordingServices services;
    // The entry's program name holds HTML markup. The test requires that no tooltip shows at all
    // and that the tooltip text stays empty.
    services.files.insert(kListPath, listFileOf({"<h1>BIG</h1><font color=red>RED</font> : me : pw"}));
    MainWindow window(services);
    showUnlocked(window);
    SortedListBox *list = window.entryList;
    const QPoint at = centreOf(list, 0);
    // This ToolTip help event is placed at the row centre, in both viewport and global
    // coordinates, and is sent straight to the viewport.
    QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &hover);
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString());
}

// In the drag row, the right button is pressed on row 0, moved over row 2 while held, and released
// there.
void TestMainWindowSecrets::otherButtonsChooseNothing_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("drag");
    QTest::newRow("right click") << int(Qt::RightButton) << false;
    QTest::newRow("middle click") << int(Qt::MiddleButton) << false;
    QTest::newRow("right press, drag over another entry") << int(Qt::RightButton) << true;
}

void TestMainWindowSecrets::otherButtonsChooseNothing()
{
    QFETCH(int, button);
    QFETCH(bool, drag);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(kEntries));
    MainWindow window(services);
    showUnlocked(window);
    SortedListBox *list = window.entryList;
    // After this, four entries are listed, and "Zed" sorts after the other three, so rows 0 to 2
    // keep their original entries. With Delete disabled, the final check shows whether any click
    // chose something.
    addEntry(window, "Zed", "z", "last"); // "Add" disables "Delete"
    QVERIFY(!window.deleteButton->isEnabled());
    int chosen = 0;
    // Counts every entryChosen emission during the presses, releases and double click below.
    connect(list, &SortedListBox::entryChosen, [&] { ++chosen; });

    QTest::mousePress(list->viewport(), Qt::MouseButton(button), {}, centreOf(list, 0));
    if (drag) {
        // During a drag, Qt reports the held button in the buttons set and NoButton as the event's
        // own button, and this move copies that.
        QMouseEvent move(QEvent::MouseMove, centreOf(list, 2), list->viewport()->mapToGlobal(centreOf(list, 2)),
                         Qt::NoButton, Qt::MouseButton(button), {});
        QApplication::sendEvent(list->viewport(), &move);
    }
    QTest::mouseRelease(list->viewport(), Qt::MouseButton(button), {}, centreOf(list, drag ? 2 : 0));
    QTest::mouseDClick(list->viewport(), Qt::MouseButton(button), {}, centreOf(list, 1));
    QCOMPARE(chosen, 0);
    QCOMPARE(list->chosenRow(), -1);
    QCOMPARE(window.chosenPasswordBox->text(), QString());
    QVERIFY(!window.deleteButton->isEnabled());
}

// From nothing chosen, Down, Home, Up and Page Down choose the top row. End chooses the bottom
// row, which is row 2 of the three.
void TestMainWindowSecrets::firstKeyWithNothingChosenChoosesFromTheTop_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::newRow("Down") << int(Qt::Key_Down) << 0;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 2;
}

void TestMainWindowSecrets::firstKeyWithNothingChosenChoosesFromTheTop()
{
    QFETCH(int, key);
    QFETCH(int, row);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(kEntries));
    MainWindow window(services);
    showUnlocked(window);
    SortedListBox *list = window.entryList;
    // The list takes the focus the way Tab gives it; no entry looks current or chosen before a key.
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(!list->currentIndex().isValid());
    QTest::keyClick(list, Qt::Key(key));
    QCOMPARE(list->chosenRow(), row);
    // section(' ', -1) takes the last space-separated word, so row 0 shows "s3cret-1".
    QCOMPARE(window.chosenPasswordBox->text(), kEntries[row].section(' ', -1));

    // The same after "Delete" left nothing chosen.
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    QCOMPARE(list->chosenRow(), -1);
    QTest::keyClick(list, Qt::Key(key));
    // Delete removed the chosen entry and left two rows. So End now picks row 1: End chose "Shop",
    // Delete left Bank and Mail, and End then chooses Mail. Every other key still picks row 0.
    QCOMPARE(list->chosenRow(), key == Qt::Key_End ? 1 : 0);
}

void TestMainWindowSecrets::undoBringsNothingBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("left");
    QTest::newRow("Add, program box") << "add"
                                      << "programBox"
                                      << "";
    QTest::newRow("Add, user box") << "add"
                                   << "userBox"
                                   << "";
    QTest::newRow("Add, password box") << "add"
                                       << "passwordBox"
                                       << "";
    QTest::newRow("Delete, chosen password") << "delete"
                                             << "chosenPasswordBox"
                                             << "";
    // Choosing row 1 and then row 2 shows "s3cret-2" and then "s3cret-3". Undo must not bring
    // "s3cret-2" back.
    QTest::newRow("choosing another entry, chosen password") << "choose"
                                                             << "chosenPasswordBox"
                                                             << "s3cret-3";
}

void TestMainWindowSecrets::undoBringsNothingBack()
{
    QFETCH(QString, command);
    QFETCH(QString, box);
    QFETCH(QString, left);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(kEntries));
    MainWindow window(services);
    showUnlocked(window);
    // Add types a new entry through the three boxes. The other commands choose row 1 and then
    // either delete it or choose row 2.
    if (command == "add") {
        addEntry(window, "New", "newcomer", "typed-secret");
        QCOMPARE(services.messages.size(), 0);
    } else {
        clickItem(window, 1);
        if (command == "delete")
            QTest::mouseClick(window.deleteButton, Qt::LeftButton);
        else
            clickItem(window, 2);
    }
    auto *target = window.findChild<TextBox *>(box);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(target->text(), left);
    // Ctrl+Shift+Z asks for redo. Neither undo nor redo may change the text, and no undo step may
    // remain afterwards.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(target->text(), left);
    QVERIFY(!target->isUndoAvailable());
}

void TestMainWindowSecrets::secondSpaceAfterDeleteDoesNotExit_data()
{
    // The columns are whether the options panel is open and the objectName of the widget that must
    // hold the focus after Delete.
    QTest::addColumn<bool>("optionsOpen");
    QTest::addColumn<QString>("focus");
    QTest::newRow("the list") << false << "entryList";
    QTest::newRow("the list behind the options panel") << true << "programBox";
}

void TestMainWindowSecrets::secondSpaceAfterDeleteDoesNotExit()
{
    QFETCH(bool, optionsOpen);
    QFETCH(QString, focus);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf(kEntries));
    MainWindow window(services);
    showUnlocked(window);
    clickItem(window, 0);
    if (optionsOpen)
        QTest::mouseClick(window.optionsButton, Qt::LeftButton);
    // Delete gets the focus the way Tab would give it, and Space presses it from the keyboard.
    window.deleteButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(window.entryList->count(), kEntries.size() - 1);
    // Focus moves to the list, or to programBox when the options panel covers the list. The second
    // Space goes to that widget and must leave the window loaded and shown.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!window.isUnloaded());
    QVERIFY(window.isVisible());
}

void TestMainWindowSecrets::longEntryIsCutOffNotScrolled()
{
    // "P", 240 'x' characters and " : me : end" make an entry of 252 characters.
    const QString longest = QStringLiteral("P") + QString(240, QLatin1Char('x')) + QStringLiteral(" : me : end");
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({longest, "b : u : two"}));
    MainWindow window(services);
    showUnlocked(window);
    SortedListBox *list = window.entryList;
    // The row's size hint is wider than the viewport, yet no horizontal scroll bar shows and its
    // range is zero.
    QVERIFY(list->sizeHintForIndex(list->model()->index(0, 0)).width() > list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    const QPoint at = centreOf(list, 0);
    // This wheel event has an angle delta of -240 across and 0 down, no pixel delta and no
    // buttons. Neither it, nor End and Home after choosing row 0, may move the view sideways.
    QWheelEvent sideways(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(-240, 0), Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &sideways);
    clickItem(window, 0);
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->horizontalScrollBar()->value(), 0);
}

// QTEST_MAIN supplies main and runs the private slots. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindowSecrets)
#include "test_main_window_secrets.moc"
