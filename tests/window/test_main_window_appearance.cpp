/*
 * Checks how the main window looks and behaves on screen: fixed size and title, fonts, palette
 * colours and autofill, text alignment, password masking, pictures, the colour fade that paints
 * only empty space and lets clicks through, the support link, caption fit, scaling, and focus
 * marks. Each test builds its own MainWindow over RecordingServices, whose in-memory files,
 * settings, opened URLs and messages stand in for the system. The helpers measure a control's room
 * for text, sample grabbed images at logical coordinates, and read captions. Tests that need the
 * controls behind the login screen either unlock with showUnlocked or hide loginScreen before
 * grabbing.
 */
#include "runtime/recording_services.h"
#include "support/stored_line.h"
#include "support/window_driving.h"
#include "window/color_fade.h"
#include "window/hyper_link.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>

using namespace ostrane;
using namespace windowdriving;

// Lets QPalette::ColorRole be a QTest data column in colours_data.
Q_DECLARE_METATYPE(QPalette::ColorRole)

namespace {

// The width a control gives its caption, inside its own frame and margins.
int roomForText(QWidget *control)
{
    // For a button, the width comes from the style's contents rectangle, computed for an option
    // built from the button and its text. For a line edit, it is the width less the frame on both
    // sides, the text margins and 4 px: a 100 px box with a 1 px frame and no margins gives 100 -
    // 2 - 4 = 94. Any other widget uses its contentsRect.
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    if (auto *box = qobject_cast<QLineEdit *>(control)) {
        const QMargins margins = box->textMargins();
        return box->width() - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - margins.left() -
               margins.right() - 4;
    }
    return control->contentsRect().width();
}

// The colour at a point given in the window's logical pixels, whatever the screen's scale.
QColor pixelAt(const QImage &shot, QPoint logical)
{
    // Grabs are in device pixels. At scale 1.5, the logical point (262, 150) reads pixel (393,
    // 225), rounding down.
    const qreal scale = shot.devicePixelRatio();
    return shot.pixelColor(qFloor(logical.x() * scale), qFloor(logical.y() * scale));
}

QString captionOf(QWidget *control)
{
    if (auto *button = qobject_cast<QPushButton *>(control))
        return button->text();
    if (auto *box = qobject_cast<QLineEdit *>(control))
        return box->text();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    // Other widget kinds have no caption here, and captionsFitTheirControls skips them.
    return {};
}

} // namespace

class TestMainWindowAppearance : public QObject {
    Q_OBJECT
private slots:
    void windowIsFixedWithoutMaximiseOrMinimise();
    void fonts_data();
    void fonts();
    void colours_data();
    void colours();
    void alignment();
    void masksShowAsterisksWithoutInputMethods();
    void pictures();
    void colourFadePaintsOnlyWhereNothingLies();
    void clicksPassThroughTheColourFade_data();
    void clicksPassThroughTheColourFade();
    void emailSupportOpensTheMailProgram();
    void captionsFitTheirControls();
    void scalesAsOnePiece();
    void focusShows_data();
    void focusShows();
};

// Setting the minimum equal to the maximum fixes the window at 360 x 340. Once shown, its frame is
// centred on the screen's available area.
void TestMainWindowAppearance::windowIsFixedWithoutMaximiseOrMinimise()
{
    RecordingServices services;
    MainWindow window(services);
    QCOMPARE(window.windowTitle(), QStringLiteral("Ostrane"));
    QCOMPARE(window.minimumSize(), QSize(360, 340));
    QCOMPARE(window.maximumSize(), QSize(360, 340));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.frameGeometry().center(), window.screen()->availableGeometry().center());
}

void TestMainWindowAppearance::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underlined");
    QTest::newRow("window") << "MainWindow" << 8.25 << false << false;
    QTest::newRow("list") << "entryList" << 8.25 << false << false;
    QTest::newRow("Add") << "addButton" << 8.25 << false << false;
    QTest::newRow("UnLock") << "unlockButton" << 12.0 << true << false;
    QTest::newRow("a / x") << "maskToggleButton" << 12.0 << false << false;
    QTest::newRow("Enter Password") << "loginPrompt" << 13.5 << false << false;
    QTest::newRow("Email Support") << "supportLink" << 8.25 << false << true;
}

void TestMainWindowAppearance::fonts()
{
    QFETCH(QString, name);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    QFETCH(bool, underlined);
    RecordingServices services;
    MainWindow window(services);
    // findChild searches only descendants, so the "MainWindow" row stands for the window itself.
    QWidget *control = name == QLatin1String("MainWindow") ? &window : window.findChild<QWidget *>(name);
    QVERIFY(control);
    // QFontInfo reports the font actually matched, so the family check fails if that family isn't
    // available. The point size is read from the requested font instead.
    const QFontInfo font(control->font());
    QCOMPARE(font.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(control->font().pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.underline(), underlined);
}

// Expected colours are taken from the application palette's roles, so the rows follow whatever
// system palette is in use. The options panel's background, for example, must equal the system
// WindowText colour. Only cyan is fixed.
void TestMainWindowAppearance::colours_data()
{
    const QPalette system = QApplication::palette();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPalette::ColorRole>("backgroundRole");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QPalette::ColorRole>("textRole");
    QTest::addColumn<QColor>("text");

    const QColor cyan(0, 255, 255);
    const QColor buttonText = system.color(QPalette::ButtonText);
    const QColor windowText = system.color(QPalette::WindowText);
    const QColor highlightText = system.color(QPalette::HighlightedText);
    const QColor window = system.color(QPalette::Base);
    auto row = [](const char *name, QPalette::ColorRole bgRole, QColor bg, QPalette::ColorRole fgRole, QColor fg) {
        QTest::newRow(name) << name << bgRole << bg << fgRole << fg;
    };
    row("loginScreen", QPalette::Window, cyan, QPalette::WindowText, buttonText);
    row("loginPrompt", QPalette::Window, cyan, QPalette::WindowText, buttonText);
    row("optionsPanel", QPalette::Window, windowText, QPalette::WindowText, highlightText);
    row("masterPasswordLabel", QPalette::Window, buttonText, QPalette::WindowText, highlightText);
    row("confirmPasswordLabel", QPalette::Window, buttonText, QPalette::WindowText, highlightText);
    row("creditLabel", QPalette::Window, buttonText, QPalette::WindowText, highlightText);
    row("maintenancePanel", QPalette::Window, windowText, QPalette::WindowText, buttonText);
    row("programHeader", QPalette::Base, windowText, QPalette::Text, window);
    row("passwordHeader", QPalette::Base, windowText, QPalette::Text, window);
    row("userHeader", QPalette::Base, windowText, QPalette::Text, window);
    row("chosenPasswordHeader", QPalette::Base, windowText, QPalette::Text, window);
    row("padlockPicture", QPalette::Window, windowText, QPalette::WindowText, windowText);
    row("supportLink", QPalette::Window, buttonText, QPalette::WindowText, HyperLink::kLinkColour);
    row("programBox", QPalette::Base, window, QPalette::Text, system.color(QPalette::Text));
    row("addButton", QPalette::Button, system.color(QPalette::Button), QPalette::ButtonText, buttonText);
}

void TestMainWindowAppearance::colours()
{
    QFETCH(QString, name);
    QFETCH(QPalette::ColorRole, backgroundRole);
    QFETCH(QColor, background);
    QFETCH(QPalette::ColorRole, textRole);
    QFETCH(QColor, text);
    RecordingServices services;
    MainWindow window(services);
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->palette().color(backgroundRole), background);
    QCOMPARE(control->palette().color(textRole), text);
    // A Window-role background is painted only when autoFillBackground is set. Buttons are left
    // out because their style paints them.
    if (backgroundRole == QPalette::Window && !qobject_cast<QPushButton *>(control))
        QVERIFY(control->autoFillBackground());
}

void TestMainWindowAppearance::alignment()
{
    RecordingServices services;
    MainWindow window(services);
    // Only the horizontal bits are compared, so any vertical alignment passes. supportLink is cast
    // so the list has one element type.
    for (QLabel *centred : {window.creditLabel, window.loginPrompt, static_cast<QLabel *>(window.supportLink)})
        QCOMPARE(centred->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    for (QLineEdit *header :
         {window.programHeader, window.passwordHeader, window.userHeader, window.chosenPasswordHeader})
        QCOMPARE(header->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    for (QLineEdit *box : {window.programBox, window.passwordBox, window.userBox, window.chosenPasswordBox,
                           window.masterPasswordBox, window.confirmPasswordBox, window.loginPasswordBox})
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(window.masterPasswordLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void TestMainWindowAppearance::masksShowAsterisksWithoutInputMethods()
{
    RecordingServices services;
    MainWindow window(services);
    for (QLineEdit *box : {window.masterPasswordBox, window.confirmPasswordBox, window.loginPasswordBox}) {
        // The style hint gives the mask character as an int code. Input methods stay off in all
        // three boxes, so composed text never goes through an input method.
        QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), int('*'));
        QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
    }
    // Showing the master password in clear does not turn input methods back on, while the ordinary
    // program box keeps them.
    window.toggleMasterPasswordMask();
    QCOMPARE(window.masterPasswordBox->echoMode(), QLineEdit::Normal);
    QVERIFY(!window.masterPasswordBox->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(window.programBox->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestMainWindowAppearance::pictures()
{
    RecordingServices services;
    MainWindow window(services);
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(16, 16)));

    // The padlock is 32 x 32 with alpha, and its top-left pixel is fully transparent, which the
    // grab below relies on.
    const QPixmap padlock = window.padlockPicture->pixmap();
    QCOMPARE(padlock.size(), QSize(32, 32));
    QCOMPARE(window.padlockPicture->size(), QSize(32, 32));
    QVERIFY(padlock.hasAlphaChannel());
    QCOMPARE(padlock.toImage().pixelColor(0, 0).alpha(), 0);

    QCOMPARE(window.keyPicture->pixmap().size(), QSize(24, 22));
    QVERIFY(window.keyPicture->hasScaledContents());

    // Where the padlock is transparent, the picture box's black shows through.
    window.loginScreen->hide();
    const QImage shot = window.grab().toImage();
    QCOMPARE(pixelAt(shot, window.padlockPicture->geometry().topLeft()).rgb(), QColor(Qt::black).rgb());
}

void TestMainWindowAppearance::colourFadePaintsOnlyWhereNothingLies()
{
    RecordingServices services;
    MainWindow window(services);
    window.loginScreen->hide();
    const QImage shot = window.grab().toImage();
    // Red at full and green at zero matches both ends of the fade (255, 0, 1) to (255, 0, 255),
    // wherever the point falls along it.
    const QColor inGap = pixelAt(shot, {262, 150}); // between the list and the buttons
    QCOMPARE(inGap.red(), 255);
    QCOMPARE(inGap.green(), 0);
    const QColor overList = pixelAt(shot, {150, 150});
    // Over the list, the list's own Base colour shows, so the fade has not painted there.
    QCOMPARE(overList, window.entryList->palette().color(QPalette::Base));
    QCOMPARE(window.colorFade->startColor(), QColor(255, 0, 1));
    QCOMPARE(window.colorFade->endColor(), QColor(255, 0, 255));
}

void TestMainWindowAppearance::clicksPassThroughTheColourFade_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("point"); // in window pixels, inside the fade's rectangle
    QTest::newRow("middle of the list") << "entryList" << QPoint(60, 110);
    QTest::newRow("left end of Delete") << "deleteButton" << QPoint(275, 108);
    QTest::newRow("left end of Options") << "optionsButton" << QPoint(275, 190);
    QTest::newRow("confirmation box") << "confirmPasswordBox" << QPoint(100, 112);
    QTest::newRow("Save Password") << "savePasswordButton" << QPoint(130, 185);
}

void TestMainWindowAppearance::clicksPassThroughTheColourFade()
{
    QFETCH(QString, name);
    QFETCH(QPoint, point);
    RecordingServices services;
    QStringList entries;
    // Twenty entries fill the list so that the click point lands on a row. The arg call pads to
    // two digits, giving "entry 07 : u : p".
    for (int i = 0; i < 20; ++i)
        entries.append(QStringLiteral("entry %1 : u : p").arg(i, 2, 10, QLatin1Char('0')));
    services.files.insert(RecordingServices::path("Ostrane.dat"), listFileOf(entries));
    MainWindow window(services);
    showUnlocked(window);
    // These two controls are on the options panel, which must be opened first.
    if (name == QLatin1String("confirmPasswordBox") || name == QLatin1String("savePasswordButton"))
        window.openOptions();
    QVERIFY(window.colorFade->geometry().contains(point));
    auto *control = window.findChild<QWidget *>(name);
    // childAt returns the deepest widget, which may be an inner part of the control, hence the
    // ancestor check.
    QWidget *hit = window.childAt(point);
    QVERIFY2(hit == control || control->isAncestorOf(hit), qPrintable(hit ? hit->objectName() : "nothing"));

    auto *button = qobject_cast<QPushButton *>(control);
    // A spy needs some signal. Non-buttons spy on destroyed only so the spy can be built the same
    // way; their count is never checked.
    QSignalSpy clicked(button ? button : static_cast<QObject *>(control),
                       button ? SIGNAL(clicked()) : SIGNAL(destroyed()));
    // The click goes to the window handle at window coordinates, so Qt's own hit testing decides
    // which widget receives it, as with a real click.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
    if (button)
        QCOMPARE(clicked.count(), 1);
    else if (name == QLatin1String("entryList"))
        QVERIFY(window.entryList->chosenRow() >= 0);
    else
        QCOMPARE(QApplication::focusWidget(), control);
}

void TestMainWindowAppearance::emailSupportOpensTheMailProgram()
{
    RecordingServices services;
    MainWindow window(services);
    showUnlocked(window);
    window.openOptions();
    // The link's own pointing hand, not the desktop's: 32 x 32, hot spot at the fingertip, which is
    // drawn there, and transparent around the hand.
    const QCursor pointer = window.supportLink->cursor();
    // A bitmap cursor, not a standard shape, with its hot spot on a white pixel that has black
    // directly above it.
    QCOMPARE(pointer.shape(), Qt::BitmapCursor);
    QCOMPARE(pointer.hotSpot(), HyperLink::kHotSpot);
    const QImage hand = pointer.pixmap().toImage();
    QCOMPARE(hand.size(), QSize(32, 32));
    QCOMPARE(hand.pixelColor(HyperLink::kHotSpot), QColor(Qt::white));
    QCOMPARE(hand.pixelColor(HyperLink::kHotSpot - QPoint(0, 1)), QColor(Qt::black));
    QCOMPARE(hand.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(hand.pixelColor(31, 31).alpha(), 0);
    QTest::mouseClick(window.supportLink, Qt::LeftButton);
    QCOMPARE(services.openedUrls, QList<QUrl>{QUrl("mailto:support@ostrane.example")});
    // A press that leaves the link before its release changes nothing, as with any button.
    QTest::mousePress(window.supportLink, Qt::LeftButton);
    // The release lands outside the link, at (-5, -5), so nothing opens.
    QTest::mouseRelease(window.supportLink, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(services.openedUrls.size(), 1);
    window.supportLink->setFocus();
    // Return on the focused link opens the URL just as a click does.
    QTest::keyClick(window.supportLink, Qt::Key_Return);
    QCOMPARE(services.openedUrls.size(), 2);
    QVERIFY(services.messages.isEmpty());

    // With opening made to fail, the window shows a message naming the support address instead.
    services.urlsOpen = false;
    QTest::mouseClick(window.supportLink, Qt::LeftButton);
    QCOMPARE(services.messages.size(), 1);
    QVERIFY(services.messages.first().text.contains("support@ostrane.example"));
}

void TestMainWindowAppearance::captionsFitTheirControls()
{
    RecordingServices services;
    MainWindow window(services);
    // The toggle is measured with the caption x in place. The hidden encrypted box is skipped
    // below.
    window.maskToggleButton->setText("x");
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const QString caption = captionOf(control);
        if (caption.isEmpty() || control == window.hiddenEncryptedBox)
            continue;
        const QFontMetrics metrics(control->font());
        // Both the text width and the font height must fit. The message gives the needed and
        // available pixels.
        QVERIFY2(metrics.horizontalAdvance(caption) <= roomForText(control),
                 qPrintable(QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                                .arg(control->objectName(), caption)
                                .arg(metrics.horizontalAdvance(caption))
                                .arg(roomForText(control))));
        QVERIFY2(metrics.height() <= control->height(), qPrintable(control->objectName()));
    }
}

void TestMainWindowAppearance::scalesAsOnePiece()
{
    // The expected ratio is QT_SCALE_FACTOR when set, otherwise 1.
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0;
    RecordingServices services;
    MainWindow window(services);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatioF(), scale);
    // Size and geometry stay in logical pixels at any scale. Only the grab grows: at scale 2 it is
    // 720 x 680.
    QCOMPARE(window.size(), QSize(360, 340));
    QCOMPARE(window.entryList->geometry(), QRect(0, 40, 257, 264));
    const QPixmap shot = window.grab();
    QCOMPARE(shot.size(), QSize(qRound(360 * scale), qRound(340 * scale)));
    // The window is not unlocked, so near the bottom-right corner the cyan login screen shows.
    QCOMPARE(shot.toImage().pixelColor(shot.width() - 2, shot.height() - 2), QColor(0, 255, 255));
}

void TestMainWindowAppearance::focusShows_data()
{
    // An empty panel means the control sits in the main area. Otherwise it names the panel to make
    // visible first.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("panel");
    for (const char *name :
         {"entryList", "programBox", "passwordBox", "userBox", "addButton", "deleteButton", "exitButton",
          "padlockPicture", "optionsButton", "chosenPasswordBox", "copyPasswordButton", "maintenanceButton"})
        QTest::newRow(name) << name << "";
    for (const char *name :
         {"masterPasswordBox", "confirmPasswordBox", "savePasswordButton", "supportLink", "maskToggleButton"})
        QTest::newRow(name) << name << "optionsPanel";
    for (const char *name : {"backupButton", "restoreButton"})
        QTest::newRow(name) << name << "maintenancePanel";
}

// Every control Tab stops at shows that it has the focus.
void TestMainWindowAppearance::focusShows()
{
    QFETCH(QString, name);
    QFETCH(QString, panel);
    RecordingServices services;
    services.files.insert(RecordingServices::path(QStringLiteral("Ostrane.dat")), listFileOf({"a : u : p"}));
    MainWindow window(services);
    windowdriving::showUnlocked(window);
    if (!panel.isEmpty())
        window.findChild<QWidget *>(panel)->setVisible(true);
    auto *control = window.findChild<QWidget *>(name);
    QVERIFY(control && control->isVisible());
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
    // As after a press of Tab: styles mark the focus once the keyboard has moved it.
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    window.programHeader->setFocus(Qt::OtherFocusReason);
    const QImage without = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QVERIFY(control->hasFocus());
    // Any pixel difference between the two grabs counts as a visible sign of the focus.
    QVERIFY2(control->grab().toImage() != without, "no visible sign of the focus");
}

QTEST_MAIN(TestMainWindowAppearance)
#include "test_main_window_appearance.moc"
