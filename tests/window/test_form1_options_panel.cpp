/*
 * Tests the Options panel (Frame1, opened by Command5), which covers lstMain while it is open.
 * Text3 holds the master password loaded from the setting and Text4 its confirmation. Command6
 * closes the panel only when the two boxes match, case included, and Command7 switches Text3
 * between masked and plain. Saving never writes the setting itself: the tests show that whatever
 * Text3 holds is stored when the form unloads, even if the boxes differ.
 */
#include "runtime/recording_services.h"
#include "support/form_driving.h"
#include "support/stored_line.h"

using namespace ostrane;
using namespace formdriving;

namespace {
const QString kListPath = RecordingServices::path(QStringLiteral("Ostrane.dat"));
// Settings key under which the tests seed and read the master password in services.settings.
const QString kSetting = QStringLiteral("MyApp/Controls/Njndox");
// Shown once for each Save press that the panel refuses.
const Message kMismatch = Message::critical("Warning!", "Your Passwords do not match please check them!");
} // namespace

class TestForm1OptionsPanel : public QObject {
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

// The stored value becomes Text3's starting text, so "save at once" rows test Text3 against an
// untouched Text4. Stored "secret" with an empty Text4 is refused, while an empty setting matches
// an empty confirmation. "New" against "new" is refused, so the comparison keeps case.
void TestForm1OptionsPanel::saveClosesOnlyWhenBoxesMatch_data()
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

// Whether the panel closes or not, Save must leave the stored setting exactly as seeded.
void TestForm1OptionsPanel::saveClosesOnlyWhenBoxesMatch()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, closes);

    RecordingServices services;
    services.settings.insert(kSetting, stored);
    Form1 form(services);
    showUnlocked(form);
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    // While Options is open, the list is hidden beneath it.
    QVERIFY(form.Frame1->isVisible());
    QVERIFY(form.lstMain->isHidden());

    form.Text3->setText(password);
    form.Text4->setText(confirmation);
    QTest::mouseClick(form.Command6, Qt::LeftButton);
    QCOMPARE(form.Frame1->isHidden(), closes);
    QCOMPARE(form.lstMain->isVisible(), closes);
    // A refused save shows one kMismatch message; an accepted one shows none.
    QCOMPARE(services.messages, closes ? QList<Message>{} : QList<Message>{kMismatch});
    QCOMPARE(services.settings.value(kSetting), stored);
}

// A successful save does not clear Text4, so reopening the panel and saving again needs no
// retyping.
void TestForm1OptionsPanel::confirmationIsKeptForNextTime()
{
    RecordingServices services;
    services.settings.insert(kSetting, "pw");
    Form1 form(services);
    showUnlocked(form);
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    form.Text4->setText("pw");
    QTest::mouseClick(form.Command6, Qt::LeftButton);
    QVERIFY(form.Frame1->isHidden());
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    QCOMPARE(form.Text4->text(), QStringLiteral("pw"));
    QTest::mouseClick(form.Command6, Qt::LeftButton);
    QVERIFY(form.Frame1->isHidden());
    QVERIFY(services.messages.isEmpty());
}

// The first click unmasks Text3 only, clears its PasswordChar and changes the caption from "a" to
// "x"; Text4 stays masked. The second click restores both the mask and the caption.
void TestForm1OptionsPanel::toggleShowsAndMasksTheMasterPassword()
{
    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    QTest::mouseClick(form.Command7, Qt::LeftButton);
    QCOMPARE(form.Text3->PasswordChar(), QString());
    QCOMPARE(form.Text3->echoMode(), QLineEdit::Normal);
    QCOMPARE(form.Command7->text(), QStringLiteral("x"));
    QCOMPARE(form.Text4->PasswordChar(), QStringLiteral("*"));
    QTest::mouseClick(form.Command7, Qt::LeftButton);
    QCOMPARE(form.Text3->PasswordChar(), QStringLiteral("*"));
    QCOMPARE(form.Text3->echoMode(), QLineEdit::Password);
    QCOMPARE(form.Command7->text(), QStringLiteral("a"));
}

// The boxes differ and Save is never pressed, yet closing stores Text3's text.
void TestForm1OptionsPanel::changedPasswordIsStoredWithoutSaving()
{
    RecordingServices services;
    services.settings.insert(kSetting, "old");
    {
        Form1 form(services);
        showUnlocked(form);
        QTest::mouseClick(form.Command5, Qt::LeftButton);
        form.Text3->setText("changed");
        form.Text4->setText("does not match");
        form.close();
    }
    QCOMPARE(services.settings.value(kSetting), QStringLiteral("changed"));
}

// Exit unloads the first form and stores "n3w". A second form on the same services then unlocks
// with it: Frame2 hides and no message appears.
void TestForm1OptionsPanel::newPasswordUnlocksNextRun()
{
    RecordingServices services;
    {
        Form1 form(services);
        showUnlocked(form);
        QTest::mouseClick(form.Command5, Qt::LeftButton);
        form.Text3->setText("n3w");
        form.Text4->setText("n3w");
        QTest::mouseClick(form.Command6, Qt::LeftButton);
        QTest::mouseClick(form.Command4, Qt::LeftButton);
    }
    // The second form is never shown; the handler is called directly after typing into Text5.
    Form1 next(services);
    next.Text5->setText("n3w");
    next.Command8_Click();
    QVERIFY(next.Frame2->isHidden());
    QVERIFY(services.messages.isEmpty());
}

// Row 1 (b) is selected before Options opens. Delete and Add still act on the hidden list, and the
// panel stays open throughout.
void TestForm1OptionsPanel::addAndDeleteWorkWhileOpen()
{
    RecordingServices services;
    services.files.insert(kListPath, listFileOf({"a : u : 1", "b : u : 2"}));
    Form1 form(services);
    showUnlocked(form);
    clickItem(form, 1);
    QTest::mouseClick(form.Command5, Qt::LeftButton);
    QVERIFY(form.lstMain->isHidden());
    QTest::mouseClick(form.Command2, Qt::LeftButton);
    QCOMPARE(form.lstMain->items(), QStringList({"a : u : 1"}));
    addEntry(form, "c", "u", "3");
    QCOMPARE(form.lstMain->items(), QStringList({"a : u : 1", "c : u : 3"}));
    QVERIFY(form.Frame1->isVisible());
    QVERIFY(services.messages.isEmpty());
}

QTEST_MAIN(TestForm1OptionsPanel)
#include "test_form1_options_panel.moc"
