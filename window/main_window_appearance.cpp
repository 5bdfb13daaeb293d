// The window's look: fonts, colours, alignment and pictures.

#include "window/main_window.h"

#include "window/color_fade.h"
#include "window/hyper_link.h"
#include "window/picture_box.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace ostrane {

namespace {

// Captions are set in a small sans-serif: Liberation Sans (scripts/install-deps.sh installs it),
// with any sans-serif face as the fallback.
QFont captionFont(qreal pointSize, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The window's system colours, each taken from the palette role that plays that part. Qt has no
// role for menu text; menus draw their text in WindowText.
struct SystemColours {
    QColor buttonText;
    QColor windowText;
    QColor highlightText;
    QColor menuText;
    QColor window; // the background of text boxes and lists

    explicit SystemColours(const QPalette &palette)
        : buttonText(palette.color(QPalette::ButtonText)), windowText(palette.color(QPalette::WindowText)),
          highlightText(palette.color(QPalette::HighlightedText)), menuText(palette.color(QPalette::WindowText)),
          window(palette.color(QPalette::Base))
    {
    }
};

// Colours a frame, label or picture: it paints its own background.
void colour(QWidget *control, const QColor &background, const QColor &text)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

// Colours a text box: its background and the colour of its text.
void colourBox(TextBox *box, const QColor &background, const QColor &text)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    box->setPalette(palette);
}

// The pictures are XPM, which is C source: compiled in as arrays, Qt reads them without probing
// its image plugins, which would cost more at start-up than everything else the pictures need.
#include "window/pictures/key-tile.xpm"
#include "window/pictures/padlock-closed-16.xpm"
#include "window/pictures/padlock-closed-32.xpm"
#include "window/pictures/padlock-open-32.xpm"

} // namespace

QFont MainWindow::windowFont()
{
    return captionFont(8.25);
}

void MainWindow::applyAppearance()
{
    unlockButton->setFont(captionFont(12, QFont::Bold));
    maskToggleButton->setFont(captionFont(12));
    loginPrompt->setFont(captionFont(13.5));
    QFont underlined = captionFont(8.25);
    underlined.setUnderline(true);
    supportLink->setFont(underlined);

    const SystemColours system(palette());
    const QColor cyan(0, 255, 255);
    colour(loginScreen, cyan, system.buttonText);
    colour(loginPrompt, cyan, system.buttonText);
    colour(optionsPanel, system.windowText, system.highlightText);
    for (QLabel *label : {masterPasswordLabel, confirmPasswordLabel, creditLabel})
        colour(label, system.buttonText, system.highlightText);
    colour(maintenancePanel, system.menuText, system.buttonText);
    for (TextBox *header : {programHeader, passwordHeader, userHeader, chosenPasswordHeader})
        colourBox(header, system.menuText, system.window);
    colour(padlockPicture, system.menuText, system.windowText);
    colour(supportLink, system.buttonText, HyperLink::kLinkColour);

    creditLabel->setAlignment(Qt::AlignCenter);
    loginPrompt->setAlignment(Qt::AlignCenter);

    QIcon icon;
    icon.addPixmap(QPixmap(padlock_closed_32));
    icon.addPixmap(QPixmap(padlock_closed_16));
    setWindowIcon(icon);
    padlockPicture->setPixmap(QPixmap(padlock_open_32));
    padlockPicture->setAlignment(Qt::AlignCenter);
    keyPicture->setPixmap(QPixmap(key_tile));
    keyPicture->setScaledContents(true);
}

} // namespace ostrane
