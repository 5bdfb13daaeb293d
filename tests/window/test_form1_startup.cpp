/*
 * Checks how Form1 is built and what it does at start and at unload: layout, stacking and tab
 * order of the controls, loading the list file and master password setting when constructed, and
 * writing them back when it unloads. RecordingServices stands in for the disk, settings and
 * dialogs. It can be seeded with files, failing reads and writes, a folder lock and scripted
 * answers to the save-failure question, and it logs reads, writes and messages. Most tests build
 * the form without showing it, then close it or press Exit to unload it. Checks then read the
 * recorded files, settings and messages.
 */
#include "runtime/recording_services.h"
#include "store/list_file_codec.h"
#include "support/form_driving.h"
#include "support/stored_line.h"
#include "window/color_fade.h"
#include "window/form1.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace ostrane;

namespace {

const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
const QString kSetting = QStringLiteral("MyApp/Controls/Njndox");

// QObject::children lists each widget's children with the top of the stack last, because raising a
// widget moves it to the end, so walking the list backwards yields front to back. Unnamed widgets
// and child windows are skipped.
QStringList namesFrontToBack(const QWidget *container)
{
    QStringList names;
    const auto children = container->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (auto *w = qobject_cast<QWidget *>(*it); w && !w->objectName().isEmpty() && !w->isWindow())
            names.append(w->objectName());
    }
    return names;
}

} // namespace

// Registers the list type so that it can be a QTest data column in
// failedSaveAtCloseLosesNothing_data.
Q_DECLARE_METATYPE(QList<ostrane::SaveFailureChoice>)

class TestForm1Startup : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void stackingOrder();
    void tabOrder();
    void firstRun();
    void loadThenUnloadWritesTheSameBytes();
    void listIsSortedIgnoringCase();
    void masterPasswordStoredAtUnload();
    void noTextBoxCutsItsText();
    void exitAndCloseRequestBothUnload_data();
    void exitAndCloseRequestBothUnload();
    void unloadWritesOnce();
    void unreadableLinesAreKept();
    void unreadableFileIsNeverReplaced();
    void failedSaveAtCloseLosesNothing_data();
    void failedSaveAtCloseLosesNothing();
    void failedSettingWriteIsReported();
    void startIsRefused_data();
    void startIsRefused();
    void listFileChangedElsewhere_data();
    void listFileChangedElsewhere();
    void createdFilesKeepNothingBehind();
};

// One row per control: object name, parent's name, caption, whether it is not hidden, whether its
// text is masked, and geometry in twips. A caption of "*" means any non-empty text. For example,
// Frame2's 5415 by 5655 twips becomes 361 by 377 pixels.
void TestForm1Startup::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QRect>("twips");

    auto row = [](const char *name, const char *container, const QString &text, bool shown, bool masked, QRect twips) {
        QTest::newRow(name) << name << container << text << shown << masked << twips;
    };
    row("Frame2", "Form1", "Login Screen", true, false, {0, 0, 5415, 5655});
    row("Label6", "Frame2", "Enter Password", true, false, {1320, 480, 2655, 495});
    row("Text5", "Frame2", "", true, true, {1320, 1200, 2655, 285});
    row("Command8", "Frame2", "UnLock", true, false, {1920, 2040, 1455, 495});
    row("txtEncrypted", "Frame2", "Text10", false, false, {480, 2520, 495, 285});
    row("Image1", "Frame2", "", true, false, {2160, 3000, 960, 930});
    row("Frame3", "Form1", "", false, false, {0, 3240, 3855, 735});
    row("Command9", "Frame3", "Backup PW List", true, false, {240, 120, 1215, 495});
    row("Command10", "Frame3", "Restore PW List", true, false, {2400, 120, 1215, 495});
    row("Color_fade1", "Form1", "", true, false, {720, 1560, 3495, 1575});
    row("Frame1", "Form1", "Options", false, false, {0, 600, 3855, 3975});
    row("Label3", "Frame1", "Password", true, false, {720, 120, 2295, 255});
    row("Text3", "Frame1", "", true, true, {720, 360, 2295, 285});
    row("Command7", "Frame1", "a", true, false, {3240, 360, 375, 330});
    row("Label4", "Frame1", "Confirm Password", true, false, {720, 720, 2295, 255});
    row("Text4", "Frame1", "", true, true, {720, 960, 2295, 285});
    row("Command6", "Frame1", "Save Password", true, false, {1320, 1920, 1335, 495});
    row("HLink1", "Frame1", "Email Support", true, false, {120, 3120, 3615, 255});
    row("Label5", "Frame1", "*", true, false, {360, 3600, 3135, 255});
    row("Text6", "Form1", "Program / Application Name", true, false, {0, 0, 2415, 285});
    row("Text8", "Form1", "User Name", true, false, {2400, 0, 1575, 285});
    row("Text7", "Form1", "Password", true, false, {3960, 0, 1455, 285});
    row("Text1", "Form1", "", true, false, {0, 240, 2295, 285});
    row("Text9", "Form1", "", true, false, {2400, 240, 1455, 285});
    row("Text2", "Form1", "", true, false, {3960, 240, 1455, 285});
    row("lstMain", "Form1", "", true, false, {0, 600, 3855, 3960});
    row("Command1", "Form1", "Add", true, false, {4080, 600, 1095, 375});
    row("Command2", "Form1", "Delete", true, false, {4080, 1320, 1095, 375});
    row("Picture1", "Form1", "", true, false, {4320, 1920, 480, 480});
    row("Command5", "Form1", "Options", true, false, {4080, 2640, 1095, 375});
    row("Command11", "Form1", "Maintainance", true, false, {4080, 3360, 1095, 375});
    row("Command4", "Form1", "Exit", true, false, {4080, 4080, 1095, 375});
    row("Text11", "Form1", "Selected Password :", true, false, {120, 4680, 1695, 285});
    row("Text10", "Form1", "", true, false, {1920, 4680, 1935, 285});
    row("Command3", "Form1", "Copy PW", true, false, {4080, 4680, 1095, 375});
}

// The form is never shown, so visibility is checked as !isHidden(): isVisible() would be false for
// every control of an unshown window.
void TestForm1Startup::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(bool, masked);
    QFETCH(QRect, twips);

    RecordingServices services;
    Form1 form(services);
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(!control->isHidden(), shown);
    QVERIFY(control->isEnabled());
    // Each twip value is divided by 15 with integer division, so Command1's {4080, 600, 1095, 375}
    // must sit at pixel rect {272, 40, 73, 25}.
    QCOMPARE(control->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));

    QString shownText;
    // The casts are tried in order, so a widget matching an earlier branch never falls through to
    // the QFrame branch, which reads its caption from accessibleName.
    if (auto *box = qobject_cast<TextBox *>(control)) {
        shownText = box->text();
        QCOMPARE(box->PasswordChar(), masked ? QStringLiteral("*") : QString());
        QCOMPARE(box->echoMode(), masked ? QLineEdit::Password : QLineEdit::Normal);
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        shownText = button->text();
        // No button may be default or auto-default; in Qt, such a button is pressed by the Enter
        // key.
        QVERIFY(!button->isDefault() && !button->autoDefault());
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        shownText = label->text();
    } else if (qobject_cast<SortedListBox *>(control)) {
        shownText = QString(); // a list shows no caption of its own
    } else if (auto *frame = qobject_cast<QFrame *>(control)) {
        shownText = frame->accessibleName();
    }
    if (text == QLatin1String("*"))
        QVERIFY(!shownText.isEmpty());
    else
        QCOMPARE(shownText, text);
}

// The login frame lies in front of everything, then the maintenance panel, the colour fade and the
// Options frame, with the other controls behind them in the listed order.
void TestForm1Startup::stackingOrder()
{
    RecordingServices services;
    Form1 form(services);
    QCOMPARE(namesFrontToBack(&form),
             QStringList({"Frame2",   "Frame3",   "Color_fade1", "Frame1",   "Command5", "Picture1", "Command4",
                          "Command2", "Command1", "Text2",       "Text1",    "lstMain",  "Text6",    "Text7",
                          "Text9",    "Text8",    "Text10",      "Command3", "Text11",   "Command11"}));
    QCOMPARE(namesFrontToBack(form.Frame2), QStringList({"Command8", "Text5", "txtEncrypted", "Image1", "Label6"}));
    QCOMPARE(namesFrontToBack(form.Frame3), QStringList({"Command10", "Command9"}));
    QCOMPARE(namesFrontToBack(form.Frame1),
             QStringList({"Command7", "HLink1", "Command6", "Text4", "Text3", "Label5", "Label4", "Label3"}));
    // The fade lies over other controls but lets mouse events pass through to them.
    QVERIFY(form.Color_fade1->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// While the login frame is shown, focus starts in Text5 and Tab only cycles between Text5 and
// Command8. Once it is hidden, twelve Tabs from lstMain visit eleven other stops and return to
// lstMain. Header boxes and controls inside the hidden panels are never reached.
void TestForm1Startup::tabOrder()
{
    RecordingServices services;
    Form1 form(services);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.Text5);

    // Returns the starting widget's name followed by one name per Tab press, so steps presses give
    // steps + 1 names.
    auto walk = [&](QWidget *from, int steps) {
        from->setFocus(Qt::OtherFocusReason);
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        return visited;
    };

    QCOMPARE(walk(form.Text5, 3), QStringList({"Text5", "Command8", "Text5", "Command8"}));

    form.Frame2->setVisible(false);
    QCOMPARE(walk(form.lstMain, 12),
             QStringList({"lstMain", "Text1", "Text2", "Command1", "Command2", "Command4", "Picture1", "Command5",
                          "Text9", "Text10", "Command3", "Command11", "lstMain"}));

    // A header box takes the focus when clicked, though Tab never stops there; Tab then goes on
    // from the header's own place in the order.
    const QList<std::pair<QWidget *, QString>> headers = {
        {form.Text6, "Text9"}, {form.Text7, "Text9"}, {form.Text8, "Text9"}, {form.Text11, "Command11"}};
    for (const auto &[header, next] : headers)
        QCOMPARE(walk(header, 1), QStringList({header->objectName(), next}));
}

// With nothing stored, the form starts empty and closes without any message. It writes the setting
// as an empty string, so the "absent" default is not returned, and writes the empty list as CR LF.
void TestForm1Startup::firstRun()
{
    RecordingServices services;
    {
        Form1 form(services);
        QCOMPARE(form.Text3->text(), QString());
        QCOMPARE(form.lstMain->ListCount(), 0);
        form.close();
    }
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(services.settings.value(kSetting, QStringLiteral("absent")), QString());
    QCOMPARE(services.files.value(kListPath), QByteArray("\r\n"));
}

// The five entries must be written back byte for byte. strLine is left holding the last line read,
// here the entry sorted last.
void TestForm1Startup::loadThenUnloadWritesTheSameBytes()
{
    // As Ostrane writes it: sorted ignoring case, the empty entry first.
    const QByteArray file = listFileOf({"", "apple : a : 1", "Bank : me : 2 3", "bank : you : x", "Zoo :  : z"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    {
        Form1 form(services);
        QCOMPARE(form.lstMain->ListCount(), 5);
        QCOMPARE(form.strLine, QStringLiteral("Zoo :  : z"));
        form.close();
    }
    QVERIFY(services.messages.isEmpty());
    QCOMPARE(services.files.value(kListPath), file);
}

// Sorting ignores case but keeps file order among equal keys: b, B, a, A loads as a, A, b, B. A
// later AddItem goes after every item equal to it, so "a" lands after "A", and "É" after "é".
void TestForm1Startup::listIsSortedIgnoringCase()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"b", "B", "a", "A", "\u00c9", "\u00e9"}));
    Form1 form(services);
    QCOMPARE(form.lstMain->items(), QStringList({"a", "A", "b", "B", "\u00c9", "\u00e9"}));
    form.lstMain->AddItem("a");
    form.lstMain->AddItem("\u00c9");
    QCOMPARE(form.lstMain->items(), QStringList({"a", "A", "a", "b", "B", "\u00c9", "\u00e9", "\u00c9"}));
}

// The setting fills Text3 at construction, and Text3's text at close replaces it.
void TestForm1Startup::masterPasswordStoredAtUnload()
{
    RecordingServices services;
    services.settings.insert(kSetting, QStringLiteral("Old secret"));
    {
        Form1 form(services);
        QCOMPARE(form.Text3->text(), QStringLiteral("Old secret"));
        form.Text3->setText(QStringLiteral("new one"));
        form.close();
    }
    QCOMPARE(services.settings.value(kSetting), QStringLiteral("new one"));
}

// The 40000-character setting is longer than QLineEdit's default 32767-character maximum, so every
// TextBox must hold it and a further 40000 characters uncut. Each box is then reset so that only
// Text3 carries the long password into the unload.
void TestForm1Startup::noTextBoxCutsItsText()
{
    const QString longPassword(40000, QLatin1Char('p'));
    RecordingServices services;
    services.settings.insert(kSetting, longPassword);
    {
        Form1 form(services);
        QCOMPARE(form.Text3->text(), longPassword);
        form.show();
        for (TextBox *box : form.findChildren<TextBox *>()) {
            const QString typed = box->text() + QString(40000, QLatin1Char('x'));
            box->setText(typed);
            QCOMPARE(box->text(), typed);
            box->setText(box == form.Text3 ? longPassword : QString());
        }
        // A password that matches only the first 32,767 characters is wrong.
        form.Text5->setText(longPassword.left(32767));
        QTest::mouseClick(form.Command8, Qt::LeftButton);
        // A wrong password at the login unloads the form.
        QVERIFY(form.isUnloaded());
    }
    QCOMPARE(services.messages.first().title, QStringLiteral("Wrong Password"));
    QCOMPARE(services.settings.value(kSetting), longPassword);
}

void TestForm1Startup::exitAndCloseRequestBothUnload_data()
{
    QTest::addColumn<bool>("byExitButton");
    QTest::newRow("Exit button") << true;
    QTest::newRow("close request") << false;
}

// Both the Exit button and a window close request hide the form, unload it, write the list
// including the item added in the window, and write the setting.
void TestForm1Startup::exitAndCloseRequestBothUnload()
{
    QFETCH(bool, byExitButton);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"one : x : y"}));
    Form1 form(services);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.lstMain->AddItem(QStringLiteral("two : x : y"));
    if (byExitButton)
        form.Command4->click();
    else
        form.close();
    QVERIFY(form.isHidden());
    QVERIFY(form.isUnloaded());
    QCOMPARE(services.files.value(kListPath), listFileOf({"one : x : y", "two : x : y"}));
    QVERIFY(services.settings.contains(kSetting));
}

// Exit, then close, then a direct Form_Unload call: only the first unloads, so the list file
// appears in the write log once.
void TestForm1Startup::unloadWritesOnce()
{
    RecordingServices services;
    Form1 form(services);
    form.Command4_Click();
    form.close();
    form.Form_Unload();
    QCOMPARE(services.writeLog, QList<QString>{kListPath});
}

void TestForm1Startup::unreadableLinesAreKept()
{
    const QByteArray file =
        storedLine("first : a : 1") + "\r\n" + QByteArray(256, 'q') + "\r\n" + storedLine("third : c : 3") + "\r\n\r\n";
    const QString keptPath = kListPath + QStringLiteral(".unread");
    RecordingServices services;
    services.files.insert(kListPath, file);
    {
        Form1 form(services);
        QCOMPARE(form.lstMain->items(), QStringList({"first : a : 1", "third : c : 3"}));
        QCOMPARE(services.messages.size(), 1);
        const Message warning = services.messages.first();
        QCOMPARE(warning.title, QStringLiteral("Warning!"));
        QCOMPARE(warning.style, Message::Style::Exclamation);
        QVERIFY2(warning.text.contains(kListPath) && warning.text.contains(keptPath) &&
                     warning.text.contains(QStringLiteral("line 2")),
                 qPrintable(warning.text));
        QVERIFY(!services.files.contains(keptPath));
        form.close();
    }
    // Closing adds no second message. The kept copy holds the original bytes, and the list file
    // now holds only the readable lines.
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.files.value(keptPath), file);
    QCOMPARE(services.files.value(kListPath), listFileOf({"first : a : 1", "third : c : 3"}));

    // A second damaged load must not overwrite the copy kept the first time.
    services.files.insert(kListPath, file);
    // The same damaged file loaded again is kept at ".unread-2", leaving the first kept copy
    // intact.
    Form1 again(services);
    QVERIFY(services.messages.last().text.contains(keptPath + QStringLiteral("-2")));
    again.close();
    QCOMPARE(services.files.value(keptPath), file);
    QCOMPARE(services.files.value(keptPath + QStringLiteral("-2")), file);
}

// When the list file cannot be read, the form starts with an empty list and a warning giving the
// reason. At close, it reports a Critical error naming the list path and writes nothing over the
// file it could not read.
void TestForm1Startup::unreadableFileIsNeverReplaced()
{
    const QByteArray file = listFileOf({"precious : me : 1"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    services.failingReads.insert(kListPath, QStringLiteral("Input/output error"));
    {
        Form1 form(services);
        QCOMPARE(form.lstMain->ListCount(), 0);
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.first().title, QStringLiteral("Warning!"));
        QVERIFY(services.messages.first().text.contains(QStringLiteral("Input/output error")));
        form.close();
    }
    QCOMPARE(services.messages.size(), 2);
    const Message error = services.messages.last();
    QCOMPARE(error.title, QStringLiteral("Error!"));
    QCOMPARE(error.style, Message::Style::Critical);
    QVERIFY2(error.text.contains(kListPath), qPrintable(error.text));
    QCOMPARE(services.files.value(kListPath), file);
}

// answers holds the reply to each save-failure question in the order asked. closed is whether the
// form ends up unloaded, and saved is whether the changes reach the list file and the setting.
void TestForm1Startup::failedSaveAtCloseLosesNothing_data()
{
    QTest::addColumn<bool>("changeList");
    QTest::addColumn<bool>("changePassword");
    QTest::addColumn<QList<SaveFailureChoice>>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    using C = SaveFailureChoice;
    QTest::newRow("nothing changed: told, and closed") << false << false << QList<C>{} << true << false;
    QTest::newRow("new entry, close without saving")
        << true << false << QList<C>{C::CloseWithoutSaving} << true << false;
    QTest::newRow("new entry, back to the window") << true << false << QList<C>{C::KeepOpen} << false << false;
    QTest::newRow("new entry, try again after freeing space") << true << false << QList<C>{C::TryAgain} << true << true;
    QTest::newRow("new master password, try again twice")
        << false << true << QList<C>{C::TryAgain, C::TryAgain} << true << true;
}

void TestForm1Startup::failedSaveAtCloseLosesNothing()
{
    QFETCH(bool, changeList);
    QFETCH(bool, changePassword);
    QFETCH(QList<SaveFailureChoice>, answers);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    const QByteArray file = listFileOf({"kept : as : is"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    services.settings.insert(kSetting, "old");
    const QString reason = QStringLiteral("No space left on device");
    services.failingWrites.insert(kListPath, reason);
    services.failingSettingWrite = reason;
    // Called once per question, after the question is recorded, so the count minus one indexes the
    // current answer; any question past the script gets CloseWithoutSaving. With two TryAgain
    // answers, the first call leaves the failures set, and the second clears them before
    // returning, so the third attempt succeeds.
    services.onSaveFailure = [&](const QString &) {
        const SaveFailureChoice answer = services.saveFailureQuestions.size() <= answers.size()
                                             ? answers[services.saveFailureQuestions.size() - 1]
                                             : SaveFailureChoice::CloseWithoutSaving;
        // The user frees space before the last "Try Again".
        if (services.saveFailureQuestions.size() == answers.size() && answer == SaveFailureChoice::TryAgain) {
            services.failingWrites.clear();
            services.failingSettingWrite.clear();
        }
        return answer;
    };
    Form1 form(services);
    form.show();
    // The login frame is hidden directly so that Add works without going through the password
    // check.
    form.Frame2->setVisible(false);
    if (changeList)
        formdriving::addEntry(form, "new", "entry", "here");
    if (changePassword)
        form.Text3->setText("new");
    form.Command4_Click();

    // Exactly one question per scripted answer. Each names the failure reason and the location
    // that failed: the settings location when the password changed, otherwise the list path.
    QCOMPARE(services.saveFailureQuestions.size(), answers.size());
    for (const QString &question : services.saveFailureQuestions) {
        QVERIFY2(question.contains(reason), qPrintable(question));
        QVERIFY2(
            question.contains(changePassword ? services.settingsLocation(Form1::kMasterPasswordSetting) : kListPath),
            qPrintable(question));
    }
    if (answers.isEmpty()) // the list file holds the list already: only the password failed
        formdriving::verifyOneError(services, {services.settingsLocation(Form1::kMasterPasswordSetting), reason});
    else
        QCOMPARE(services.messages.size(), 0);
    QCOMPARE(form.isUnloaded(), closed);
    QCOMPARE(form.isVisible(), !closed);
    if (saved) {
        QCOMPARE(services.files.value(kListPath),
                 listFileOf(changeList ? QStringList{"kept : as : is", "new : entry : here"}
                                       : QStringList{"kept : as : is"}));
        QCOMPARE(services.settings.value(kSetting), changePassword ? "new" : "old");
    } else {
        QCOMPARE(services.files.value(kListPath), file);
        QCOMPARE(services.settings.value(kSetting), "old");
    }
    // Only the "back to the window" row gets here, and it was run with the new entry.
    if (!closed) {
        // Back in the window, nothing was lost: once the disk has room, closing saves it all.
        services.failingWrites.clear();
        services.failingSettingWrite.clear();
        form.close();
        QVERIFY(form.isUnloaded());
        QCOMPARE(services.files.value(kListPath), listFileOf({"kept : as : is", "new : entry : here"}));
    }
}

// said lists the strings the single error must contain; fault selects which start-up condition the
// test sets.
void TestForm1Startup::startIsRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("another copy has the folder") << "lock" << QStringList{RecordingServices::kFolder, "process 4242"};
    QTest::newRow("settings cannot be read") << "settings" << QStringList{"MyApp", "Permission denied"};
    QTest::newRow("list file is a FIFO") << "fifo" << QStringList{kListPath, "FIFO"};
    QTest::newRow("list file far too large") << "large" << QStringList{kListPath, "larger than"};
    QTest::newRow("list file of line ends only") << "lines" << QStringList{kListPath, "lines"};
}

// Each fault stops the start: a folder held by another process, an unreadable setting, a list path
// that is not a regular file, a file one byte over kMaxListFileBytes, or one more CR than
// kMaxListFileLines.
void TestForm1Startup::startIsRefused()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, said);
    RecordingServices services;
    services.settings.insert(kSetting, "secret");
    if (fault == "lock")
        services.folderLock = {FolderLock::State::HeldByAnother, "process 4242 on here"};
    else if (fault == "settings")
        services.failingSettingRead = "Permission denied";
    else if (fault == "fifo")
        services.notFiles.insert(kListPath, "a FIFO (named pipe)");
    else if (fault == "large")
        services.files.insert(kListPath, QByteArray(kMaxListFileBytes + 1, 'x'));
    else if (fault == "lines")
        services.files.insert(kListPath, QByteArray(kMaxListFileLines + 1, '\r'));
    // Snapshot of the files taken before the form exists, so the end check can show that nothing
    // was added, removed or changed.
    const auto stored = services.files;
    {
        Form1 form(services);
        QVERIFY(form.startRefused());
        // Never opened with the empty password because the real one could not be read.
        QVERIFY(form.Text3->text().isEmpty() || form.Text3->text() == "secret");
        QCOMPARE(form.lstMain->ListCount(), 0);
        form.close();
    }
    formdriving::verifyOneError(services, said);
    // Another copy has the list open: nothing at all is read.
    if (fault == "lock")
        QCOMPARE(services.readLog, QList<QString>{});
    // A refused start writes nothing at close, and the seeded password survives even though Text3
    // may be empty.
    QCOMPARE(services.writeLog, QList<QString>{});
    QCOMPARE(services.files, stored);
    QCOMPARE(services.settings.value(kSetting), "secret");
}

void TestForm1Startup::listFileChangedElsewhere_data()
{
    QTest::addColumn<bool>("changeList");
    QTest::newRow("this window added an entry: both kept") << true;
    QTest::newRow("this window changed nothing: theirs left") << false;
}

// The list file is replaced between construction and close. If the window changed the list, the
// other version is kept at ".changed-elsewhere" and this window's list is written, with a warning
// naming the kept path; "theirs : b : 2" is not merged in. If the window changed nothing, their
// file is left in place and nothing is kept or shown.
void TestForm1Startup::listFileChangedElsewhere()
{
    QFETCH(bool, changeList);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"ours : a : 1"}));
    const QByteArray theirs = listFileOf({"ours : a : 1", "theirs : b : 2"});
    const QString keptPath = kListPath + ".changed-elsewhere";
    {
        Form1 form(services);
        if (changeList)
            form.lstMain->AddItem("mine : c : 3");
        // Another machine's version arrives through a synced folder.
        services.files.insert(kListPath, theirs);
        form.close();
    }
    if (changeList) {
        QCOMPARE(services.files.value(keptPath), theirs);
        QCOMPARE(services.files.value(kListPath), listFileOf({"mine : c : 3", "ours : a : 1"}));
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.first().title, QStringLiteral("Warning!"));
        QVERIFY2(services.messages.first().text.contains(keptPath), qPrintable(services.messages.first().text));
    } else {
        QCOMPARE(services.files.value(kListPath), theirs);
        QVERIFY(!services.files.contains(keptPath));
        QCOMPARE(services.messages.size(), 0);
    }
}

// A setting write failing at close gives one Error! naming the reason and the settings location.
// The list file is still written.
void TestForm1Startup::failedSettingWriteIsReported()
{
    RecordingServices services;
    services.failingSettingWrite = QStringLiteral("Read-only file system");
    {
        Form1 form(services);
        form.close();
    }
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.first().title, QStringLiteral("Error!"));
    QVERIFY(services.messages.first().text.contains(QStringLiteral("Read-only file system")));
    QVERIFY(services.messages.first().text.contains(services.settingsLocation(Form1::kMasterPasswordSetting)));
    QCOMPARE(services.files.value(kListPath), QByteArray("\r\n"));
}

void TestForm1Startup::createdFilesKeepNothingBehind()
{
    // A clean load leaves nothing to keep, so the only file written at close is the list file.
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : b : c"}));
    {
        Form1 form(services);
        form.close();
    }
    // The keys must be exactly the list path, so no ".unread" or other kept copy was created.
    QCOMPARE(services.files.keys(), QList<QString>{kListPath});
}

// QTEST_MAIN supplies the test application's main, and the moc include supplies the Q_OBJECT code
// for the class declared in this file.
QTEST_MAIN(TestForm1Startup)
#include "test_form1_startup.moc"
