/*
 * Checks that a TextBox holding a password, or one masked and then shown in clear, refuses to copy
 * or cut by key or context menu, while a plain box copies and cuts normally, and that clearing a
 * box leaves nothing to undo. Before each test the clipboard is set to a known text, so a refused
 * copy shows up as that text still being there. Each case gets a fresh box from boxOfKind with all
 * of its text selected, so any copy that is allowed would take the whole text.
 */
#include "window/text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

using namespace ostrane;

namespace {

// The clipboard text that a refused copy or cut must leave in place.
const QString kUntouched = QStringLiteral("what the clipboard held before");

// A box of each kind, holding "s3cret" with all of it selected.
std::unique_ptr<TextBox> boxOfKind(const QString &kind)
{
    auto box = std::make_unique<TextBox>();
    if (kind == "holds a password")
        box->setHoldsPassword();
    // Masking and then unmasking checks that a box that was once masked still refuses to copy
    // after it shows its text in clear.
    if (kind == "masked, shown in clear") {
        box->setPasswordChar(QStringLiteral("*"));
        box->setPasswordChar(QString());
    }
    box->setText(QStringLiteral("s3cret"));
    box->show();
    box->setFocus();
    // With everything selected, an allowed Ctrl+C puts all of "s3cret" on the clipboard and an
    // allowed Ctrl+X empties the box.
    box->selectAll();
    return box;
}

} // namespace

class TestTextBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void copyKeys_data();
    void copyKeys();
    void menuOffersNoCopy_data();
    void menuOffersNoCopy();
    void clearLeavesNothingToUndo();
};

void TestTextBox::init()
{
    // Runs before every test row, so an earlier row's copy cannot make a later refusal look like a
    // success.
    QGuiApplication::clipboard()->setText(kUntouched);
}

void TestTextBox::copyKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("left");
    const auto control = Qt::KeyboardModifiers(Qt::ControlModifier);
    const auto shift = Qt::KeyboardModifiers(Qt::ShiftModifier);
    for (const char *kind : {"holds a password", "masked, shown in clear"}) {
        const QString k = QString::fromLatin1(kind);
        // For both kinds and all four key chords, the clipboard must still hold kUntouched and the
        // box must still hold "s3cret": a refused cut removes nothing.
        QTest::addRow("%s, Ctrl+C", kind) << k << int(Qt::Key_C) << control << kUntouched << "s3cret";
        QTest::addRow("%s, Ctrl+Insert", kind) << k << int(Qt::Key_Insert) << control << kUntouched << "s3cret";
        QTest::addRow("%s, Ctrl+X", kind) << k << int(Qt::Key_X) << control << kUntouched << "s3cret";
        QTest::addRow("%s, Shift+Delete", kind) << k << int(Qt::Key_Delete) << shift << kUntouched << "s3cret";
    }
    // The same keys work as usual in a box that holds no password.
    QTest::newRow("plain box, Ctrl+C") << "plain" << int(Qt::Key_C) << control << "s3cret"
                                       << "s3cret";
    // An allowed cut moves the text, so the clipboard gets "s3cret" and the box is left empty.
    QTest::newRow("plain box, Ctrl+X") << "plain" << int(Qt::Key_X) << control << "s3cret"
                                       << "";
}

void TestTextBox::copyKeys()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, clipboard);
    QFETCH(QString, left);
    const auto box = boxOfKind(kind);
    // The chord goes to the box itself, so the check does not depend on which widget has the
    // focus.
    QTest::keyClick(box.get(), Qt::Key(key), modifiers);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(box->text(), left);
}

void TestTextBox::menuOffersNoCopy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("copies");
    QTest::newRow("holds a password") << "holds a password" << false;
    QTest::newRow("masked, shown in clear") << "masked, shown in clear" << false;
    QTest::newRow("plain") << "plain" << true;
}

void TestTextBox::menuOffersNoCopy()
{
    QFETCH(QString, kind);
    QFETCH(bool, copies);
    const auto box = boxOfKind(kind);
    // The request uses the box's centre in both local and global coordinates, as a right click
    // there would.
    QContextMenuEvent request(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box.get(), &request);
    QMenu *menu = nullptr;
    // Polls while events are processed, so the test does not depend on when the popup becomes the
    // active popup widget.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QStringList offered;
    for (QAction *action : menu->actions())
        offered.append(action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0));
    // Closes the menu before the checks, so a failing comparison does not leave the popup open for
    // later rows.
    menu->close();
    // Paste must be offered in every kind of box; on failure the message lists what the menu held.
    QVERIFY2(offered.contains("Paste"), qPrintable(offered.join(' ')));
    QCOMPARE(offered.contains("Copy"), copies);
    QCOMPARE(offered.contains("Cut"), copies);
}

void TestTextBox::clearLeavesNothingToUndo()
{
    TextBox box;
    box.setText(QStringLiteral("old secret"));
    // Typing puts an edit on the undo stack, which the next check depends on.
    QTest::keyClicks(&box, QStringLiteral(" typed"));
    QVERIFY(box.isUndoAvailable());
    box.clear();
    QVERIFY(!box.isUndoAvailable());
    // Even an explicit Ctrl+Z after clear() must not bring back either the typed text or the old
    // text.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QString());
}

QTEST_MAIN(TestTextBox)
#include "test_text_box.moc"
