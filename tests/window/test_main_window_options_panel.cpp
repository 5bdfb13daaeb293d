/*
 * Tests the options panel, which hides the entry list while it is open and holds the master
 * password box, the confirmation box and a mask toggle. Saving closes the panel only when both
 * boxes match; otherwise it shows the mismatch message. Saving never writes the password setting
 * itself; the value in the master box is stored when the window closes, whether or not the boxes
 * matched. Later tests check that a new password unlocks the next window built on the same
 * services and that add and delete still work while the panel covers the list.
 */
#include "runtime/recording_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"

using namespace ostrane;
using namespace windowdriving;

namespace {
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
const QString kSetting = QStringLiteral("MyApp/Controls/Njndox");
// Message shown when the two boxes differ on save.
const Message kMismatch = Message::critical("Warning!", "Your Passwords do not match please check them!");
} // namespace

class TestMainWindowOptionsPanel : public QObject {
    Q_OBJECT
private slots:
    void saveClosesOnlyWhenBoxesMatch_data();
    void saveClosesOnlyWhenBoxesMatch();
    void confirmationIsKeptForNextTime();
    void toggleShowsAndMasksTheMasterPassword();
    void changedPasswordIsStoredWithoutSaving();
    void newPasswordUnlocksNextRun();
    void addAndDeleteWorkWhileOpen();
};

// Each row sets both boxes before saving. Equal boxes close the panel, two empty boxes included. A
// case difference or an empty confirmation against a filled box keeps it open.
void TestMainWindowOptionsPanel::saveClosesOnlyWhenBoxesMatch_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("closes");
    QTest::newRow("save at once, nothing stored") << ""
                                                  << ""
                                                  << "" << true;
    QTest::newRow("save at once, a password stored") << "secret"
                                                     << "secret"
                                                     << "" << false;
    QTest::newRow("new password confirmed") << "old"
                                            << "New one"
                                            << "New one" << true;
    QTest::newRow("confirmation differs in case") << "old"
                                                  << "New"
                                                  << "new" << false;
    QTest::newRow("both boxes emptied") << "old"
                                        << ""
                                        << "" << true;
}

void TestMainWindowOptionsPanel::saveClosesOnlyWhenBoxesMatch()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, closes);

    RecordingServices services;
    services.settings.insert(kSetting, stored);
    MainWindow window(services);
    showUnlocked(window);
    QTest::mouseClick(window.optionsButton, Qt::LeftButton);
    QVERIFY(window.optionsPanel->isVisible());
    QVERIFY(window.entryList->isHidden());

    window.masterPasswordBox->setText(password);
    window.confirmPasswordBox->setText(confirmation);
    QTest::mouseClick(window.savePasswordButton, Qt::LeftButton);
    QCOMPARE(window.optionsPanel->isHidden(), closes);
    QCOMPARE(window.entryList->isVisible(), closes);
    QCOMPARE(services.messages, closes ? QList<Message>{} : QList<Message>{kMismatch});
    // In every row, saving leaves the stored setting as it was.
    QCOMPARE(services.settings.value(kSetting), stored);
}

// The confirmation typed once is still in its box when the panel reopens, so a second save without
// typing closes the panel and shows no message.
void TestMainWindowOptionsPanel::confirmationIsKeptForNextTime()
{
    RecordingServices services;
    services.settings.insert(kSetting, "pw");
    MainWindow window(services);
    showUnlocked(window);
    QTest::mouseClick(window.optionsButton, Qt::LeftButton);
    window.confirmPasswordBox->setText("pw");
    QTest::mouseClick(window.savePasswordButton, Qt::LeftButton);
    QVERIFY(window.optionsPanel->isHidden());
    QTest::mouseClick(window.optionsButton, Qt::LeftButton);
    QCOMPARE(window.confirmPasswordBox->text(), QStringLiteral("pw"));
    QTest::mouseClick(window.savePasswordButton, Qt::LeftButton);
    QVERIFY(window.optionsPanel->isHidden());
    QVERIFY(services.messages.isEmpty());
}

// The first click shows the master password in Normal echo with an empty PasswordChar and labels
// the button x, while the confirmation stays masked with *. The second click restores the mask and
// the a label.
void TestMainWindowOptionsPanel::toggleShowsAndMasksTheMasterPassword()
{
    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    QTest::mouseClick(window.optionsButton, Qt::LeftButton);
    QTest::mouseClick(window.maskToggleButton, Qt::LeftButton);
    QCOMPARE(window.masterPasswordBox->PasswordChar(), QString());
    QCOMPARE(window.masterPasswordBox->echoMode(), QLineEdit::Normal);
    QCOMPARE(window.maskToggleButton->text(), QStringLiteral("x"));
    QCOMPARE(window.confirmPasswordBox->PasswordChar(), QStringLiteral("*"));
    QTest::mouseClick(window.maskToggleButton, Qt::LeftButton);
    QCOMPARE(window.masterPasswordBox->PasswordChar(), QStringLiteral("*"));
    QCOMPARE(window.masterPasswordBox->echoMode(), QLineEdit::Password);
    QCOMPARE(window.maskToggleButton->text(), QStringLiteral("a"));
}

// The boxes do not match and save is never pressed, yet closing stores the master box's text.
void TestMainWindowOptionsPanel::changedPasswordIsStoredWithoutSaving()
{
    RecordingServices services;
    services.settings.insert(kSetting, "old");
    {
        MainWindow window(services);
        showUnlocked(window);
        QTest::mouseClick(window.optionsButton, Qt::LeftButton);
        window.masterPasswordBox->setText("changed");
        window.confirmPasswordBox->setText("does not match");
        window.close();
    }
    QCOMPARE(services.settings.value(kSetting), QStringLiteral("changed"));
}

// The first window is destroyed at the end of its scope. The second, built on the same services
// and never shown, unlocks with n3w and records no message.
void TestMainWindowOptionsPanel::newPasswordUnlocksNextRun()
{
    RecordingServices services;
    {
        MainWindow window(services);
        showUnlocked(window);
        QTest::mouseClick(window.optionsButton, Qt::LeftButton);
        window.masterPasswordBox->setText("n3w");
        window.confirmPasswordBox->setText("n3w");
        QTest::mouseClick(window.savePasswordButton, Qt::LeftButton);
        QTest::mouseClick(window.exitButton, Qt::LeftButton);
    }
    MainWindow next(services);
    next.loginPasswordBox->setText("n3w");
    next.unlock();
    QVERIFY(next.loginScreen->isHidden());
    QVERIFY(services.messages.isEmpty());
}

// The options panel hides entryList, yet delete removes the chosen row 1 and addEntry appends c
// while the panel stays open.
void TestMainWindowOptionsPanel::addAndDeleteWorkWhileOpen()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : 1", "b : u : 2"}));
    MainWindow window(services);
    showUnlocked(window);
    clickItem(window, 1);
    QTest::mouseClick(window.optionsButton, Qt::LeftButton);
    QVERIFY(window.entryList->isHidden());
    QTest::mouseClick(window.deleteButton, Qt::LeftButton);
    QCOMPARE(window.entryList->items(), QStringList({"a : u : 1"}));
    addEntry(window, "c", "u", "3");
    QCOMPARE(window.entryList->items(), QStringList({"a : u : 1", "c : u : 3"}));
    QVERIFY(window.optionsPanel->isVisible());
    QVERIFY(services.messages.isEmpty());
}

QTEST_MAIN(TestMainWindowOptionsPanel)
#include "test_main_window_options_panel.moc"
