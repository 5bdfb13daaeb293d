/*
 * Checks MainWindow from construction to unload against a RecordingServices object, whose maps of
 * files, settings, messages and read and write logs each test seeds beforehand and inspects
 * afterwards. Constructing the window reads the list file and the master password setting. Close,
 * Exit or unload writes both back once, and the tests then compare the stored bytes and setting
 * values. Other tests fix each control's parent, geometry, stacking and Tab order. The rest drive
 * failures: damaged or unreadable files, refused starts, a list file changed by someone else, and
 * failed or unproven saves, whose questions the tests answer through onSaveFailure.
 */
#include "runtime/recording_services.h"
#include "store/list_file_codec.h"
#include "support/stored_line.h"
#include "support/window_driving.h"
#include "window/color_fade.h"
#include "window/main_window.h"
#include "window/panel.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace ostrane;

namespace {

// Where RecordingServices keeps the list file that the window reads at construction and writes at
// unload.
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
// The settings key that holds the master password, which is loaded into masterPasswordBox and
// stored back at unload.
const QString kSetting = QStringLiteral("MyApp/Controls/Njndox");

// In Qt, children() is in stacking order with the topmost widget last, so walking it in reverse
// lists widgets from front to back. Unnamed children and top-level windows are skipped.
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

// Registers the list of answers as a metatype so QTest can carry it in a data column.
Q_DECLARE_METATYPE(QList<ostrane::SaveFailureChoice>)

class TestMainWindowStartup : public QObject {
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
    void neverWritesAListFileItWouldRefuse();
    void unprovenSaveIsToldAndTriedAgain();
};

// Each row gives a control's objectName, its parent's objectName, its text, whether it is not
// hidden, whether it masks input, and its rectangle in twips.
void TestMainWindowStartup::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QRect>("twips");

    // The row tag and the name column take the same string.
    auto row = [](const char *name, const char *container, const QString &text, bool shown, bool masked, QRect twips) {
        QTest::newRow(name) << name << container << text << shown << masked << twips;
    };
    row("loginScreen", "MainWindow", "Login Screen", true, false, {0, 0, 5415, 5655});
    row("loginPrompt", "loginScreen", "Enter Password", true, false, {1320, 480, 2655, 495});
    row("loginPasswordBox", "loginScreen", "", true, true, {1320, 1200, 2655, 285});
    row("unlockButton", "loginScreen", "UnLock", true, false, {1920, 2040, 1455, 495});
    row("hiddenEncryptedBox", "loginScreen", "Text10", false, false, {480, 2520, 495, 285});
    row("keyPicture", "loginScreen", "", true, false, {2160, 3000, 960, 930});
    row("maintenancePanel", "MainWindow", "", false, false, {0, 3240, 3855, 735});
    row("backupButton", "maintenancePanel", "Backup PW List", true, false, {240, 120, 1215, 495});
    row("restoreButton", "maintenancePanel", "Restore PW List", true, false, {2400, 120, 1215, 495});
    row("colorFade", "MainWindow", "", true, false, {720, 1560, 3495, 1575});
    row("optionsPanel", "MainWindow", "Options", false, false, {0, 600, 3855, 3975});
    row("masterPasswordLabel", "optionsPanel", "Password", true, false, {720, 120, 2295, 255});
    row("masterPasswordBox", "optionsPanel", "", true, true, {720, 360, 2295, 285});
    row("maskToggleButton", "optionsPanel", "a", true, false, {3240, 360, 375, 330});
    row("confirmPasswordLabel", "optionsPanel", "Confirm Password", true, false, {720, 720, 2295, 255});
    row("confirmPasswordBox", "optionsPanel", "", true, true, {720, 960, 2295, 285});
    row("savePasswordButton", "optionsPanel", "Save Password", true, false, {1320, 1920, 1335, 495});
    row("supportLink", "optionsPanel", "Email Support", true, false, {120, 3120, 3615, 255});
    // "*" means any non-empty text, because the credit text itself is not fixed here.
    row("creditLabel", "optionsPanel", "*", true, false, {360, 3600, 3135, 255});
    row("programHeader", "MainWindow", "Program / Application Name", true, false, {0, 0, 2415, 285});
    row("userHeader", "MainWindow", "User Name", true, false, {2400, 0, 1575, 285});
    row("passwordHeader", "MainWindow", "Password", true, false, {3960, 0, 1455, 285});
    row("programBox", "MainWindow", "", true, false, {0, 240, 2295, 285});
    row("userBox", "MainWindow", "", true, false, {2400, 240, 1455, 285});
    row("passwordBox", "MainWindow", "", true, false, {3960, 240, 1455, 285});
    row("entryList", "MainWindow", "", true, false, {0, 600, 3855, 3960});
    row("addButton", "MainWindow", "Add", true, false, {4080, 600, 1095, 375});
    row("deleteButton", "MainWindow", "Delete", true, false, {4080, 1320, 1095, 375});
    row("padlockPicture", "MainWindow", "", true, false, {4320, 1920, 480, 480});
    row("optionsButton", "MainWindow", "Options", true, false, {4080, 2640, 1095, 375});
    row("maintenanceButton", "MainWindow", "Maintainance", true, false, {4080, 3360, 1095, 375});
    row("exitButton", "MainWindow", "Exit", true, false, {4080, 4080, 1095, 375});
    row("chosenPasswordHeader", "MainWindow", "Selected Password :", true, false, {120, 4680, 1695, 285});
    row("chosenPasswordBox", "MainWindow", "", true, false, {1920, 4680, 1935, 285});
    row("copyPasswordButton", "MainWindow", "Copy PW", true, false, {4080, 4680, 1095, 375});
}

// The window is never shown, so the test checks isHidden instead of isVisible. isVisible would be
// false for every control.
void TestMainWindowStartup::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(bool, masked);
    QFETCH(QRect, twips);

    RecordingServices services;
    MainWindow window(services);
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(!control->isHidden(), shown);
    QVERIFY(control->isEnabled());
    // Each twips value is divided by 15 with integer division. For example, loginPrompt {1320,
    // 480, 2655, 495} must sit at QRect(88, 32, 177, 33).
    QCOMPARE(control->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));

    QString shownText;
    if (auto *box = qobject_cast<TextBox *>(control)) {
        shownText = box->text();
        // Masked boxes must report "*" as their PasswordChar and use Password echo. Unmasked boxes
        // report an empty PasswordChar and use Normal echo.
        QCOMPARE(box->PasswordChar(), masked ? QStringLiteral("*") : QString());
        QCOMPARE(box->echoMode(), masked ? QLineEdit::Password : QLineEdit::Normal);
    } else if (auto *button = qobject_cast<QPushButton *>(control)) {
        shownText = button->text();
        QVERIFY(!button->isDefault() && !button->autoDefault());
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        shownText = label->text();
    } else if (qobject_cast<SortedListBox *>(control)) {
        shownText = QString(); // a list shows no caption of its own
    } else if (auto *panel = qobject_cast<Panel *>(control)) {
        shownText = panel->caption();
    }
    // Label, button, box and panel texts are compared exactly. For the list, shownText stays
    // empty, so its text column must be empty too.
    if (text == QLatin1String("*"))
        QVERIFY(!shownText.isEmpty());
    else
        QCOMPARE(shownText, text);
}

// The top-level children and the children of each panel are compared front to back, so the login
// screen and the panels cover the controls beneath them.
void TestMainWindowStartup::stackingOrder()
{
    RecordingServices services;
    MainWindow window(services);
    QCOMPARE(namesFrontToBack(&window), QStringList({"loginScreen",          "maintenancePanel",  "colorFade",
                                                     "optionsPanel",         "optionsButton",     "padlockPicture",
                                                     "exitButton",           "deleteButton",      "addButton",
                                                     "passwordBox",          "programBox",        "entryList",
                                                     "programHeader",        "passwordHeader",    "userBox",
                                                     "userHeader",           "chosenPasswordBox", "copyPasswordButton",
                                                     "chosenPasswordHeader", "maintenanceButton"}));
    QCOMPARE(namesFrontToBack(window.loginScreen),
             QStringList({"unlockButton", "loginPasswordBox", "hiddenEncryptedBox", "keyPicture", "loginPrompt"}));
    QCOMPARE(namesFrontToBack(window.maintenancePanel), QStringList({"restoreButton", "backupButton"}));
    QCOMPARE(namesFrontToBack(window.optionsPanel),
             QStringList({"maskToggleButton", "supportLink", "savePasswordButton", "confirmPasswordBox",
                          "masterPasswordBox", "creditLabel", "confirmPasswordLabel", "masterPasswordLabel"}));
    // Mouse events pass through colorFade to whatever lies beneath it, even though it is stacked
    // above most controls.
    QVERIFY(window.colorFade->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Once the window is shown and active, the focus must start in the login password box.
void TestMainWindowStartup::tabOrder()
{
    RecordingServices services;
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), window.loginPasswordBox);

    // Puts the focus on from, presses Tab steps times, and records the focused objectName before
    // the first press and after each one, giving steps + 1 names.
    auto walk = [&](QWidget *from, int steps) {
        from->setFocus(Qt::OtherFocusReason);
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        return visited;
    };

    // While the login screen is shown, Tab only alternates between its password box and the UnLock
    // button.
    QCOMPARE(walk(window.loginPasswordBox, 3),
             QStringList({"loginPasswordBox", "unlockButton", "loginPasswordBox", "unlockButton"}));

    window.loginScreen->setVisible(false);
    // With the login screen hidden, twelve Tabs visit every main control once and return to
    // entryList.
    QCOMPARE(walk(window.entryList, 12),
             QStringList({"entryList", "programBox", "passwordBox", "addButton", "deleteButton", "exitButton",
                          "padlockPicture", "optionsButton", "userBox", "chosenPasswordBox", "copyPasswordButton",
                          "maintenanceButton", "entryList"}));

    // A header box takes the focus when clicked, though Tab never stops there; Tab then goes on
    // from the header's own place in the order.
    const QList<std::pair<QWidget *, QString>> headers = {{window.programHeader, "userBox"},
                                                          {window.passwordHeader, "userBox"},
                                                          {window.userHeader, "userBox"},
                                                          {window.chosenPasswordHeader, "maintenanceButton"}};
    // Each header gets the focus directly, and a single Tab must land on the control named beside
    // it.
    for (const auto &[header, next] : headers)
        QCOMPARE(walk(header, 1), QStringList({header->objectName(), next}));
}

// No list file and no setting exist here. Closing must still write both and raise no message.
void TestMainWindowStartup::firstRun()
{
    RecordingServices services;
    {
        MainWindow window(services);
        QCOMPARE(window.masterPasswordBox->text(), QString());
        QCOMPARE(window.entryList->count(), 0);
        window.close();
    }
    QVERIFY(services.messages.isEmpty());
    // The "absent" default shows a missing key. Comparing with an empty QString proves the key was
    // written, with empty text.
    QCOMPARE(services.settings.value(kSetting, QStringLiteral("absent")), QString());
    // With no entries, the written list file is just "\r\n".
    QCOMPARE(services.files.value(kListPath), QByteArray("\r\n"));
}

void TestMainWindowStartup::loadThenUnloadWritesTheSameBytes()
{
    // As Ostrane writes it: sorted ignoring case, the empty entry first.
    const QByteArray file = listFileOf({"", "apple : a : 1", "Bank : me : 2 3", "bank : you : x", "Zoo :  : z"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    {
        MainWindow window(services);
        QCOMPARE(window.entryList->count(), 5);
        window.close();
    }
    QVERIFY(services.messages.isEmpty());
    // Loading and unloading an untouched list must give back the file byte for byte, including the
    // empty entry and the case order.
    QCOMPARE(services.files.value(kListPath), file);
}

void TestMainWindowStartup::listIsSortedIgnoringCase()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"b", "B", "a", "A", "\u00c9", "\u00e9"}));
    MainWindow window(services);
    QCOMPARE(window.entryList->items(), QStringList({"a", "A", "b", "B", "\u00c9", "\u00e9"}));
    window.entryList->insertSorted("a");
    window.entryList->insertSorted("\u00c9");
    QCOMPARE(window.entryList->items(), QStringList({"a", "A", "a", "b", "B", "\u00c9", "\u00e9", "\u00c9"}));
}

// The stored setting fills masterPasswordBox at construction, and the box's text at close replaces
// it.
void TestMainWindowStartup::masterPasswordStoredAtUnload()
{
    RecordingServices services;
    services.settings.insert(kSetting, QStringLiteral("Old secret"));
    {
        MainWindow window(services);
        QCOMPARE(window.masterPasswordBox->text(), QStringLiteral("Old secret"));
        window.masterPasswordBox->setText(QStringLiteral("new one"));
        window.close();
    }
    QCOMPARE(services.settings.value(kSetting), QStringLiteral("new one"));
}

// At 40,000 characters, this password is longer than the 32,767 a QLineEdit accepts by default.
void TestMainWindowStartup::noTextBoxCutsItsText()
{
    const QString longPassword(40000, QLatin1Char('p'));
    RecordingServices services;
    services.settings.insert(kSetting, longPassword);
    {
        MainWindow window(services);
        QCOMPARE(window.masterPasswordBox->text(), longPassword);
        window.show();
        // Every TextBox must keep 80,000 typed characters whole. Each box is then reset, and
        // masterPasswordBox gets the real password back so the unlock check and the save use it.
        for (TextBox *box : window.findChildren<TextBox *>()) {
            const QString typed = box->text() + QString(40000, QLatin1Char('x'));
            box->setText(typed);
            QCOMPARE(box->text(), typed);
            box->setText(box == window.masterPasswordBox ? longPassword : QString());
        }
        // A password that matches only the first 32,767 characters is wrong.
        window.loginPasswordBox->setText(longPassword.left(32767));
        QTest::mouseClick(window.unlockButton, Qt::LeftButton);
        QVERIFY(window.isUnloaded());
    }
    // The failed unlock unloads the window with a "Wrong Password" message, and the full password
    // is still stored at unload.
    QCOMPARE(services.messages.first().title, QStringLiteral("Wrong Password"));
    QCOMPARE(services.settings.value(kSetting), longPassword);
}

void TestMainWindowStartup::exitAndCloseRequestBothUnload_data()
{
    QTest::addColumn<bool>("byExitButton");
    QTest::newRow("Exit button") << true;
    QTest::newRow("close request") << false;
}

// Exit and a close request must both hide the window, unload it, write the entry added after
// loading, and write the setting.
void TestMainWindowStartup::exitAndCloseRequestBothUnload()
{
    QFETCH(bool, byExitButton);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"one : x : y"}));
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.entryList->insertSorted(QStringLiteral("two : x : y"));
    if (byExitButton)
        window.exitButton->click();
    else
        window.close();
    QVERIFY(window.isHidden());
    QVERIFY(window.isUnloaded());
    // The added "two" entry is stored after "one", in sorted order.
    QCOMPARE(services.files.value(kListPath), listFileOf({"one : x : y", "two : x : y"}));
    QVERIFY(services.settings.contains(kSetting));
}

// Exit, close and unload called in a row must write the list file exactly once.
void TestMainWindowStartup::unloadWritesOnce()
{
    RecordingServices services;
    MainWindow window(services);
    window.exit();
    window.close();
    window.unload();
    QCOMPARE(services.writeLog, QList<QString>{kListPath});
}

void TestMainWindowStartup::unreadableLinesAreKept()
{
    // The file holds a readable line, a line of 256 'q' bytes that cannot be read as an entry,
    // another readable line, and then line ends.
    const QByteArray file =
        storedLine("first : a : 1") + "\r\n" + QByteArray(256, 'q') + "\r\n" + storedLine("third : c : 3") + "\r\n\r\n";
    const QString keptPath = kListPath + QStringLiteral(".unread");
    RecordingServices services;
    services.files.insert(kListPath, file);
    {
        MainWindow window(services);
        QCOMPARE(window.entryList->items(), QStringList({"first : a : 1", "third : c : 3"}));
        QCOMPARE(services.messages.size(), 1);
        const Message warning = services.messages.first();
        QCOMPARE(warning.title, QStringLiteral("Warning!"));
        QCOMPARE(warning.style, Message::Style::Exclamation);
        QVERIFY2(warning.text.contains(kListPath) && warning.text.contains(keptPath) &&
                     warning.text.contains(QStringLiteral("line 2")),
                 qPrintable(warning.text));
        // The kept copy is written only at close, not while loading.
        QVERIFY(!services.files.contains(keptPath));
        window.close();
    }
    QCOMPARE(services.messages.size(), 1);
    // After close, the kept copy holds the original bytes and the list file holds only the
    // readable entries.
    QCOMPARE(services.files.value(keptPath), file);
    QCOMPARE(services.files.value(kListPath), listFileOf({"first : a : 1", "third : c : 3"}));

    // A second damaged load must not overwrite the copy kept the first time.
    services.files.insert(kListPath, file);
    MainWindow again(services);
    // A second damaged load picks the next free name, the kept path with "-2" added, so the first
    // copy survives.
    QVERIFY(services.messages.last().text.contains(keptPath + QStringLiteral("-2")));
    again.close();
    QCOMPARE(services.files.value(keptPath), file);
    QCOMPARE(services.files.value(keptPath + QStringLiteral("-2")), file);
}

// A failing read leaves the list empty and gives a warning with the read error. At close, a
// Critical "Error!" names the list path, and the stored bytes stay as they were.
void TestMainWindowStartup::unreadableFileIsNeverReplaced()
{
    const QByteArray file = listFileOf({"precious : me : 1"});
    RecordingServices services;
    services.files.insert(kListPath, file);
    services.failingReads.insert(kListPath, QStringLiteral("Input/output error"));
    {
        MainWindow window(services);
        QCOMPARE(window.entryList->count(), 0);
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.messages.first().title, QStringLiteral("Warning!"));
        QVERIFY(services.messages.first().text.contains(QStringLiteral("Input/output error")));
        window.close();
    }
    // Two messages in all: the warning from loading and the error from close.
    QCOMPARE(services.messages.size(), 2);
    const Message error = services.messages.last();
    QCOMPARE(error.title, QStringLiteral("Error!"));
    QCOMPARE(error.style, Message::Style::Critical);
    QVERIFY2(error.text.contains(kListPath), qPrintable(error.text));
    QCOMPARE(services.files.value(kListPath), file);
}

// Each row gives what changed, the answers to give to each save-failure question in turn, and
// whether the window should end up unloaded and the new data stored.
void TestMainWindowStartup::failedSaveAtCloseLosesNothing_data()
{
    QTest::addColumn<bool>("changeList");
    QTest::addColumn<bool>("changePassword");
    QTest::addColumn<QList<SaveFailureChoice>>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    using C = SaveFailureChoice;
    // When nothing changed, no question is asked. The failed setting write is reported as one
    // error, and the window closes.
    QTest::newRow("nothing changed: told, and closed") << false << false << QList<C>{} << true << false;
    QTest::newRow("new entry, close without saving")
        << true << false << QList<C>{C::CloseWithoutSaving} << true << false;
    QTest::newRow("new entry, back to the window") << true << false << QList<C>{C::KeepOpen} << false << false;
    QTest::newRow("new entry, try again after freeing space") << true << false << QList<C>{C::TryAgain} << true << true;
    QTest::newRow("new master password, try again twice")
        << false << true << QList<C>{C::TryAgain, C::TryAgain} << true << true;
}

void TestMainWindowStartup::failedSaveAtCloseLosesNothing()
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
    // The number of questions recorded so far is taken as the number of the current question. With
    // {TryAgain, TryAgain}, the first call answers from answers[0]. The second call is the last,
    // so it clears both failures before answering TryAgain, and that retry succeeds. Beyond the
    // list of answers, it answers CloseWithoutSaving.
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
    MainWindow window(services);
    window.show();
    // Hiding the login screen lets the main controls be driven without unlocking.
    window.loginScreen->setVisible(false);
    if (changeList)
        windowdriving::addEntry(window, "new", "entry", "here");
    if (changePassword)
        window.masterPasswordBox->setText("new");
    window.exit();

    // Exactly one question is asked per answer. Each question names the failure reason and the
    // place that failed: the setting's location when the password changed, and the list path
    // otherwise.
    QCOMPARE(services.saveFailureQuestions.size(), answers.size());
    for (const QString &question : services.saveFailureQuestions) {
        QVERIFY2(question.contains(reason), qPrintable(question));
        QVERIFY2(question.contains(changePassword ? services.settingsLocation(MainWindow::kMasterPasswordSetting)
                                                  : kListPath),
                 qPrintable(question));
    }
    if (answers.isEmpty()) // the list file holds the list already: only the password failed
        windowdriving::verifyOneError(services,
                                      {services.settingsLocation(MainWindow::kMasterPasswordSetting), reason});
    else
        QCOMPARE(services.messages.size(), 0);
    QCOMPARE(window.isUnloaded(), closed);
    QCOMPARE(window.isVisible(), !closed);
    // A saved run stores the new list and password. Any other run leaves the old file bytes and
    // the setting "old".
    if (saved) {
        QCOMPARE(services.files.value(kListPath),
                 listFileOf(changeList ? QStringList{"kept : as : is", "new : entry : here"}
                                       : QStringList{"kept : as : is"}));
        QCOMPARE(services.settings.value(kSetting), changePassword ? "new" : "old");
    } else {
        QCOMPARE(services.files.value(kListPath), file);
        QCOMPARE(services.settings.value(kSetting), "old");
    }
    if (!closed) {
        // Back in the window, nothing was lost: once the disk has room, closing saves it all.
        services.failingWrites.clear();
        services.failingSettingWrite.clear();
        window.close();
        QVERIFY(window.isUnloaded());
        QCOMPARE(services.files.value(kListPath), listFileOf({"kept : as : is", "new : entry : here"}));
    }
}

// Each row gives a fault to set up and the texts that the single error must contain.
void TestMainWindowStartup::startIsRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("another copy has the folder") << "lock" << QStringList{RecordingServices::kFolder, "process 4242"};
    QTest::newRow("settings cannot be read") << "settings" << QStringList{"MyApp", "Permission denied"};
    QTest::newRow("list file is a FIFO") << "fifo" << QStringList{kListPath, "FIFO"};
    QTest::newRow("list file far too large") << "large" << QStringList{kListPath, "larger than"};
    QTest::newRow("list file of line ends only") << "lines" << QStringList{kListPath, "lines"};
}

void TestMainWindowStartup::startIsRefused()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, said);
    RecordingServices services;
    services.settings.insert(kSetting, "secret");
    // Each fault is set up before construction. "large" is one byte over kMaxListFileBytes.
    // "lines" is kMaxListFileLines + 1 bare CR bytes, one line too many.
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
    // This snapshot lets the test prove that a refused start changes no file.
    const auto stored = services.files;
    {
        MainWindow window(services);
        QVERIFY(window.startRefused());
        // Never opened with the empty password because the real one could not be read.
        QVERIFY(window.masterPasswordBox->text().isEmpty() || window.masterPasswordBox->text() == "secret");
        QCOMPARE(window.entryList->count(), 0);
        window.close();
    }
    // The one error is checked through verifyOneError against the texts in said.
    windowdriving::verifyOneError(services, said);
    // Another copy has the list open: nothing at all is read.
    if (fault == "lock")
        QCOMPARE(services.readLog, QList<QString>{});
    // A refused start writes nothing, even at close, and the stored password remains "secret".
    QCOMPARE(services.writeLog, QList<QString>{});
    QCOMPARE(services.files, stored);
    QCOMPARE(services.settings.value(kSetting), "secret");
}

void TestMainWindowStartup::listFileChangedElsewhere_data()
{
    QTest::addColumn<bool>("changeList");
    QTest::newRow("this window added an entry: both kept") << true;
    QTest::newRow("this window changed nothing: theirs left") << false;
}

// The stored list file is replaced between load and close, as a synced folder could do.
void TestMainWindowStartup::listFileChangedElsewhere()
{
    QFETCH(bool, changeList);
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"ours : a : 1"}));
    const QByteArray theirs = listFileOf({"ours : a : 1", "theirs : b : 2"});
    const QString keptPath = kListPath + ".changed-elsewhere";
    {
        MainWindow window(services);
        if (changeList)
            window.entryList->insertSorted("mine : c : 3");
        // Another machine's version arrives through a synced folder.
        services.files.insert(kListPath, theirs);
        window.close();
    }
    // With local changes, their version is kept beside the list under ".changed-elsewhere" and
    // ours is written, with a warning naming the kept path. Without local changes, their file is
    // left as it is and nothing is said.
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

// Only the setting write fails. The error names the reason and the setting's location, and the
// list file is still written.
void TestMainWindowStartup::failedSettingWriteIsReported()
{
    RecordingServices services;
    services.failingSettingWrite = QStringLiteral("Read-only file system");
    {
        MainWindow window(services);
        window.close();
    }
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(services.messages.first().title, QStringLiteral("Error!"));
    QVERIFY(services.messages.first().text.contains(QStringLiteral("Read-only file system")));
    QVERIFY(services.messages.first().text.contains(services.settingsLocation(MainWindow::kMasterPasswordSetting)));
    QCOMPARE(services.files.value(kListPath), QByteArray("\r\n"));
}

void TestMainWindowStartup::createdFilesKeepNothingBehind()
{
    // A clean load leaves nothing to keep, so the only file written at close is the list file.
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : b : c"}));
    {
        MainWindow window(services);
        window.close();
    }
    // services.files must end up with the list path as its only key.
    QCOMPARE(services.files.keys(), QList<QString>{kListPath});
}

// A list file just within the bounds Ostrane reads, whose lines end in a lone CR: written back
// with CR LF it would pass the bound on size, and the next start would refuse it. It is left as
// it is, and the user is told.
void TestMainWindowStartup::neverWritesAListFileItWouldRefuse()
{
    QByteArray file;
    // One line is planned for every 64 bytes of the size bound. The check below confirms that the
    // built file stays within it.
    const qsizetype lines = kMaxListFileBytes / 64;
    file.reserve(lines * 64);
    for (qsizetype i = 0; i < lines; ++i)
        file +=
            storedLine(QStringLiteral("Entry %1 : user : ").arg(i, 8, 10, QLatin1Char('0')).leftJustified(63, 'p')) +
            '\r';
    QVERIFY(file.size() <= kMaxListFileBytes);
    RecordingServices services;
    services.files.insert(kListPath, file);
    {
        MainWindow window(services);
        // Every line loads as an entry, so the file is within both bounds.
        QCOMPARE(window.entryList->count(), lines);
        window.close();
    }
    // The file keeps its bytes, and the single error names the path and "too large".
    QCOMPARE(services.files.value(kListPath), file);
    windowdriving::verifyOneError(services, {kListPath, "too large"});
}

// A save that puts the new list file in place but cannot prove it on disk says so, and "Try
// Again" writes it again rather than finding the bytes there already.
void TestMainWindowStartup::unprovenSaveIsToldAndTriedAgain()
{
    // The write to the list path lands but cannot be shown to have reached the disk.
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : 1"}));
    services.unprovenWrites.insert(kListPath, "its folder could not be synced to disk");
    int asked = 0;
    services.onSaveFailure = [&](const QString &text) {
        ++asked;
        if (asked == 1) {
            for (const char *said : {"now holds the list", "its folder could not be synced", "may not survive"})
                [&] { QVERIFY2(text.contains(QLatin1String(said)), qPrintable(text)); }();
            services.unprovenWrites.clear();
        }
        return SaveFailureChoice::TryAgain;
    };
    MainWindow window(services);
    windowdriving::showUnlocked(window);
    windowdriving::addEntry(window, "b", "u", "2");
    window.close();
    QCOMPARE(asked, 1);
    QVERIFY(window.isUnloaded());
    // The first question clears the unproven state, and TryAgain writes again. So the list path is
    // written twice, and the question is asked once.
    QCOMPARE(services.writeLog.count(kListPath), 2);
    QCOMPARE(services.files.value(kListPath), listFileOf({"a : u : 1", "b : u : 2"}));
}

// QTEST_MAIN supplies main for this test object. The moc include serves the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestMainWindowStartup)
#include "test_main_window_startup.moc"
