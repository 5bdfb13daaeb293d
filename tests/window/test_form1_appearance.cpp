/*
 * Checks Form1 as a user would see it: its fixed size and title bar, fonts, palette colours,
 * alignment, password masks, pictures and cursor, the colour strip behind other controls, the
 * support link, whether captions fit, and scaling as one piece. Most tests build a form on
 * RecordingServices and find widgets by object name. Those that read pixels grab the form and go
 * through pixelAt, so the screen's device pixel ratio does not move the points. Some hide Frame2
 * or call Command5_Click first so the controls under test can be seen.
 */
#include "runtime/recording_services.h"
#include "support/form_driving.h"
#include "support/stored_line.h"
#include "window/color_fade.h"
#include "window/hyper_link.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>

using namespace ostrane;
using namespace formdriving;

// Lets QPalette::ColorRole be a QTest data column.
Q_DECLARE_METATYPE(QPalette::ColorRole)

namespace {

// The width a control gives its caption, inside its own frame and margins.
int roomForText(QWidget *control)
{
    // For a button, the style's contents rectangle is what is left after its bevel and padding.
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    // For a line edit, the frame on both sides, the text margins and a further 4 pixels come off
    // the width.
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
    // grab() gives an image of the logical size times devicePixelRatio; e.g. at ratio 1.5 the
    // logical point (262, 150) is read at (393, 225).
    const qreal scale = shot.devicePixelRatio();
    return shot.pixelColor(qFloor(logical.x() * scale), qFloor(logical.y() * scale));
}

// Empty for widgets that are not buttons, line edits or labels, which the caption check then
// skips.
QString captionOf(QWidget *control)
{
    if (auto *button = qobject_cast<QPushButton *>(control))
        return button->text();
    if (auto *box = qobject_cast<QLineEdit *>(control))
        return box->text();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return {};
}

} // namespace

class TestForm1Appearance : public QObject {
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
};

void TestForm1Appearance::windowIsFixedWithoutMaximiseOrMinimise()
{
    RecordingServices services;
    Form1 form(services);
    QCOMPARE(form.windowTitle(), QStringLiteral("Ostrane"));
    // Equal minimum and maximum sizes fix the window at 360 x 340.
    QCOMPARE(form.minimumSize(), QSize(360, 340));
    QCOMPARE(form.maximumSize(), QSize(360, 340));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The window opens centred on the screen's available area.
    QCOMPARE(form.frameGeometry().center(), form.screen()->availableGeometry().center());
}

void TestForm1Appearance::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underlined");
    // Point size is read from the requested font, while family, bold and underline come from
    // QFontInfo, the font actually matched, so a system without Liberation Sans fails here.
    QTest::newRow("window") << "Form1" << 8.25 << false << false;
    QTest::newRow("list") << "lstMain" << 8.25 << false << false;
    QTest::newRow("Add") << "Command1" << 8.25 << false << false;
    QTest::newRow("UnLock") << "Command8" << 12.0 << true << false;
    QTest::newRow("a / x") << "Command7" << 12.0 << false << false;
    QTest::newRow("Enter Password") << "Label6" << 13.5 << false << false;
    QTest::newRow("Email Support") << "HLink1" << 8.25 << false << true;
}

void TestForm1Appearance::fonts()
{
    QFETCH(QString, name);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    QFETCH(bool, underlined);
    RecordingServices services;
    Form1 form(services);
    // findChild searches only children, so the row named Form1 stands for the form itself.
    QWidget *control = name == QLatin1String("Form1") ? &form : form.findChild<QWidget *>(name);
    QVERIFY(control);
    const QFontInfo font(control->font());
    QCOMPARE(font.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(control->font().pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.underline(), underlined);
}

void TestForm1Appearance::colours_data()
{
    // Expected colours are taken from the application palette at run time, so each row holds
    // whatever the current theme gives.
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
    row("Frame2", QPalette::Window, cyan, QPalette::WindowText, buttonText);
    row("Label6", QPalette::Window, cyan, QPalette::WindowText, buttonText);
    // Colours are taken across roles: Frame1's background is the palette's WindowText colour and
    // its text the HighlightedText colour.
    row("Frame1", QPalette::Window, windowText, QPalette::WindowText, highlightText);
    row("Label3", QPalette::Window, buttonText, QPalette::WindowText, highlightText);
    row("Label4", QPalette::Window, buttonText, QPalette::WindowText, highlightText);
    row("Label5", QPalette::Window, buttonText, QPalette::WindowText, highlightText);
    row("Frame3", QPalette::Window, windowText, QPalette::WindowText, buttonText);
    row("Text6", QPalette::Base, windowText, QPalette::Text, window);
    row("Text7", QPalette::Base, windowText, QPalette::Text, window);
    row("Text8", QPalette::Base, windowText, QPalette::Text, window);
    row("Text11", QPalette::Base, windowText, QPalette::Text, window);
    row("Picture1", QPalette::Window, windowText, QPalette::WindowText, windowText);
    row("HLink1", QPalette::Window, buttonText, QPalette::WindowText, HyperLink::kLinkColour);
    row("Text1", QPalette::Base, window, QPalette::Text, system.color(QPalette::Text));
    row("Command1", QPalette::Button, system.color(QPalette::Button), QPalette::ButtonText, buttonText);
}

void TestForm1Appearance::colours()
{
    QFETCH(QString, name);
    QFETCH(QPalette::ColorRole, backgroundRole);
    QFETCH(QColor, background);
    QFETCH(QPalette::ColorRole, textRole);
    QFETCH(QColor, text);
    RecordingServices services;
    Form1 form(services);
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->palette().color(backgroundRole), background);
    QCOMPARE(control->palette().color(textRole), text);
    // A widget painted from the Window role must fill its own background, or the colour set would
    // not show; buttons are left out.
    if (backgroundRole == QPalette::Window && !qobject_cast<QPushButton *>(control))
        QVERIFY(control->autoFillBackground());
}

void TestForm1Appearance::alignment()
{
    RecordingServices services;
    Form1 form(services);
    // HLink1 is a QLabel, so the cast lets it share this list of labels.
    for (QLabel *centred : {form.Label5, form.Label6, static_cast<QLabel *>(form.HLink1)})
        QCOMPARE(centred->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    for (QLineEdit *header : {form.Text6, form.Text7, form.Text8, form.Text11})
        QCOMPARE(header->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    for (QLineEdit *box : {form.Text1, form.Text2, form.Text9, form.Text10, form.Text3, form.Text4, form.Text5})
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(form.Label3->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void TestForm1Appearance::masksShowAsterisksWithoutInputMethods()
{
    RecordingServices services;
    Form1 form(services);
    for (QLineEdit *box : {form.Text3, form.Text4, form.Text5}) {
        // The style must draw '*' as the password character, and each masked box keeps input
        // methods off.
        QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), int('*'));
        QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
    }
    // When the master password is shown in clear, input methods stay off for Text3, while an
    // ordinary box such as Text1 has them on.
    form.Command7_Click();
    QCOMPARE(form.Text3->echoMode(), QLineEdit::Normal);
    QVERIFY(!form.Text3->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(form.Text1->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestForm1Appearance::pictures()
{
    RecordingServices services;
    Form1 form(services);
    // The window icon offers both a 32 and a 16 pixel image.
    const QList<QSize> iconSizes = form.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(16, 16)));

    const QPixmap padlock = form.Picture1->pixmap();
    QCOMPARE(padlock.size(), QSize(32, 32));
    QCOMPARE(form.Picture1->size(), QSize(32, 32));
    QVERIFY(padlock.hasAlphaChannel());
    // The corner pixel is fully transparent, and the grab below relies on this.
    QCOMPARE(padlock.toImage().pixelColor(0, 0).alpha(), 0);

    // Image1's 24 x 22 picture is scaled to the label's size.
    QCOMPARE(form.Image1->pixmap().size(), QSize(24, 22));
    QVERIFY(form.Image1->hasScaledContents());

    // Where the padlock is transparent, the picture box's black shows through.
    form.Frame2->hide();
    const QImage shot = form.grab().toImage();
    // Picture1's top-left is in the form's logical pixels, which pixelAt converts.
    QCOMPARE(pixelAt(shot, form.Picture1->geometry().topLeft()).rgb(), QColor(Qt::black).rgb());
}

void TestForm1Appearance::colourFadePaintsOnlyWhereNothingLies()
{
    RecordingServices services;
    Form1 form(services);
    form.Frame2->hide();
    const QImage shot = form.grab().toImage();
    const QColor inGap = pixelAt(shot, {262, 150}); // between the list and the buttons
    // The strip's ends are (255, 0, 1) and (255, 0, 255), so red 255 and green 0 hold anywhere on
    // it, whatever blue the gradient gives at this point.
    QCOMPARE(inGap.red(), 255);
    QCOMPARE(inGap.green(), 0);
    const QColor overList = pixelAt(shot, {150, 150});
    // Over the list the list's own base colour shows, so the strip is not painted on top of it.
    QCOMPARE(overList, form.lstMain->palette().color(QPalette::Base));
    QCOMPARE(form.Color_fade1->startColor(), QColor(255, 0, 1));
    QCOMPARE(form.Color_fade1->endColor(), QColor(255, 0, 255));
}

void TestForm1Appearance::clicksPassThroughTheColourFade_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("point"); // in window pixels, inside the fade's rectangle
    // Each point lies inside the colour strip's rectangle yet over another control; a click there
    // must reach that control.
    QTest::newRow("middle of the list") << "lstMain" << QPoint(60, 110);
    QTest::newRow("left end of Delete") << "Command2" << QPoint(275, 108);
    QTest::newRow("left end of Options") << "Command5" << QPoint(275, 190);
    QTest::newRow("confirmation box") << "Text4" << QPoint(100, 112);
    QTest::newRow("Save Password") << "Command6" << QPoint(130, 185);
}

void TestForm1Appearance::clicksPassThroughTheColourFade()
{
    QFETCH(QString, name);
    QFETCH(QPoint, point);
    RecordingServices services;
    QStringList entries;
    // Twenty entries, numbered 00 to 19, fill the list so that a click in its middle lands on an
    // item.
    for (int i = 0; i < 20; ++i)
        entries.append(QStringLiteral("entry %1 : u : p").arg(i, 2, 10, QLatin1Char('0')));
    services.files.insert(RecordingServices::path("Ostrane.dat"), listFileOf(entries));
    Form1 form(services);
    showUnlocked(form);
    // Text4 and Command6 are tested only after Command5_Click; the other rows need no such step.
    if (name == QLatin1String("Text4") || name == QLatin1String("Command6"))
        form.Command5_Click();
    QVERIFY(form.Color_fade1->geometry().contains(point));
    auto *control = form.findChild<QWidget *>(name);
    QWidget *hit = form.childAt(point);
    // The widget hit may be the control or one of its children, such as the list's viewport, but
    // never the strip.
    QVERIFY2(hit == control || control->isAncestorOf(hit), qPrintable(hit ? hit->objectName() : "nothing"));

    auto *button = qobject_cast<QPushButton *>(control);
    // Controls other than buttons get a spy on destroyed() only so that the spy has a signal; its
    // count is not checked for them.
    QSignalSpy clicked(button ? button : static_cast<QObject *>(control),
                       button ? SIGNAL(clicked()) : SIGNAL(destroyed()));
    // The click goes to the window at the point, so Qt's own hit test decides which widget gets
    // it.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, point);
    if (button)
        QCOMPARE(clicked.count(), 1);
    else if (name == QLatin1String("lstMain"))
        QVERIFY(form.lstMain->ListIndex() >= 0);
    else
        QCOMPARE(QApplication::focusWidget(), control);
}

void TestForm1Appearance::emailSupportOpensTheMailProgram()
{
    RecordingServices services;
    Form1 form(services);
    showUnlocked(form);
    form.Command5_Click();
    // The link's own pointing hand, not the desktop's: 32 x 32, hot spot at the fingertip, which is
    // drawn there, and transparent around the hand.
    const QCursor pointer = form.HLink1->cursor();
    QCOMPARE(pointer.shape(), Qt::BitmapCursor);
    QCOMPARE(pointer.hotSpot(), HyperLink::kHotSpot);
    const QImage hand = pointer.pixmap().toImage();
    QCOMPARE(hand.size(), QSize(32, 32));
    // The fingertip pixel is white with black just above it, the hand's outline.
    QCOMPARE(hand.pixelColor(HyperLink::kHotSpot), QColor(Qt::white));
    QCOMPARE(hand.pixelColor(HyperLink::kHotSpot - QPoint(0, 1)), QColor(Qt::black));
    QCOMPARE(hand.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(hand.pixelColor(31, 31).alpha(), 0);
    QTest::mouseClick(form.HLink1, Qt::LeftButton);
    QCOMPARE(services.openedUrls, QList<QUrl>{QUrl("mailto:support@ostrane.example")});
    // A press that leaves the link before its release changes nothing, as with any button.
    QTest::mousePress(form.HLink1, Qt::LeftButton);
    // The release at (-5, -5) lies outside the link, so no URL is opened.
    QTest::mouseRelease(form.HLink1, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(services.openedUrls.size(), 1);
    form.HLink1->setFocus();
    // Return on the focused link opens it as well, making two in all.
    QTest::keyClick(form.HLink1, Qt::Key_Return);
    QCOMPARE(services.openedUrls.size(), 2);
    QVERIFY(services.messages.isEmpty());

    // When URLs fail to open, the click shows one message whose text holds the support address.
    services.urlsOpen = false;
    QTest::mouseClick(form.HLink1, Qt::LeftButton);
    QCOMPARE(services.messages.size(), 1);
    QVERIFY(services.messages.first().text.contains("support@ostrane.example"));
}

void TestForm1Appearance::captionsFitTheirControls()
{
    RecordingServices services;
    Form1 form(services);
    // Command7's caption is set to "x" first, so this is the caption that is measured.
    form.Command7->setText("x");
    for (QWidget *control : form.findChildren<QWidget *>()) {
        const QString caption = captionOf(control);
        // txtEncrypted is left out of the check.
        if (caption.isEmpty() || control == form.txtEncrypted)
            continue;
        const QFontMetrics metrics(control->font());
        // The caption's width in the control's own font must fit roomForText, and the font's
        // height must fit the control.
        QVERIFY2(metrics.horizontalAdvance(caption) <= roomForText(control),
                 qPrintable(QStringLiteral("%1: \"%2\" needs %3 px, has %4")
                                .arg(control->objectName(), caption)
                                .arg(metrics.horizontalAdvance(caption))
                                .arg(roomForText(control))));
        QVERIFY2(metrics.height() <= control->height(), qPrintable(control->objectName()));
    }
}

void TestForm1Appearance::scalesAsOnePiece()
{
    // The expected ratio is the QT_SCALE_FACTOR the run started with, or 1 when it is unset.
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qgetenv("QT_SCALE_FACTOR").toDouble() : 1.0;
    RecordingServices services;
    Form1 form(services);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.devicePixelRatioF(), scale);
    QCOMPARE(form.size(), QSize(360, 340));
    // Logical geometry stays the same at every scale; only the grab's pixels grow.
    QCOMPARE(form.lstMain->geometry(), QRect(0, 40, 257, 264));
    const QPixmap shot = form.grab();
    // At a factor of 1.5 the grab is 540 x 510.
    QCOMPARE(shot.size(), QSize(qRound(360 * scale), qRound(340 * scale)));
    // The pixel two in from the bottom-right of the scaled grab lies beyond the unscaled size
    // whenever the factor is above 1, so cyan there shows that the whole window was painted at
    // scale.
    QCOMPARE(shot.toImage().pixelColor(shot.width() - 2, shot.height() - 2), QColor(0, 255, 255));
}

QTEST_MAIN(TestForm1Appearance)
#include "test_form1_appearance.moc"
