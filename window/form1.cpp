/*
 * Builds the main window, connects its buttons, list and link to the handlers, and loads the
 * stored data. Form_Unload stores everything and runs when the window is closed or when the
 * application is about to quit. The window is centred on its first showing. While the login panel
 * is visible, Tab moves only between its two controls. CryptText converts text into code-page
 * bytes, runs the entry cipher on them and decodes the result.
 */
#include "window/form1.h"

#include "core/code_page.h"
#include "core/entry_cipher.h"
#include "window/hyper_link.h"
#include "window/sorted_list_box.h"
#include "window/text_box.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QScreen>

namespace ostrane {

Form1::Form1(Services &services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      services_(services), listFile_(services)
{
    // The controls must exist before connectHandlers takes their addresses, and both steps must
    // finish before Form_Load fills and uses them.
    createControls();
    connectHandlers();
    // Leaving the event loop by any road other than closing the window still stores everything.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Form1::Form_Unload);
    Form_Load();
}

Form1::~Form1() = default;

void Form1::connectHandlers()
{
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command8, &QPushButton::clicked, this, &Form1::Command8_Click);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(lstMain, &SortedListBox::Click, this, &Form1::lstMain_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form1::Command7_Click);
    connect(Command11, &QPushButton::clicked, this, &Form1::Command11_Click);
    connect(Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &Form1::Command10_Click);
    connect(HLink1, &HyperLink::activated, this, &Form1::openLink);
}

// The window opens centred on its screen; nothing else places it.
void Form1::showEvent(QShowEvent *event)
{
    // placed_ limits centring to the first showing. Later showings keep wherever the user moved
    // the window. Nothing is moved while no screen is known.
    if (!placed_ && screen()) {
        placed_ = true;
        // The frame geometry includes the title bar and border, so the whole outer window is
        // centred rather than only its client area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

void Form1::openLink(const QUrl &url)
{
    // When no program accepts the URL, the user is told to write to the support address.
    if (!services_.openUrl(url)) {
        services_.showMessage(Message::information(
            tr("Email Support"),
            tr("No e-mail program could be started for this link. Please write to %1.").arg(kSupportAddress)));
    }
}

void Form1::closeEvent(QCloseEvent *event)
{
    // A false result means the user chose to stay after a failed save, so the close is refused and
    // the window stays open.
    if (Form_Unload())
        event->accept();
    else
        event->ignore();
}

// While the login screen is up, Tab moves only between its password box and its button.
bool Form1::focusNextPrevChild(bool next)
{
    if (Frame2->isVisible()) {
        (focusWidget() == Text5 ? static_cast<QWidget *>(Command8) : Text5)->setFocus(Qt::TabFocusReason);
        // Returning true tells Qt that the focus move was handled, so the normal tab chain is
        // never consulted.
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

QString Form1::CryptText(const QString &text)
{
    std::string codes;
    codes.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        // Any character with no code in the code page makes the whole text unciphered, so a null
        // text comes back before the cipher runs.
        const auto code = codepage::fromUnicode(c.unicode());
        if (!code)
            return QString();
        codes.push_back(char(*code));
    }
    const auto crypted = cryptText(codes);
    if (!crypted)
        return QString();
    // varPos is updated only on success: for "abc" it becomes 4, one past the last character.
    varPos = int(text.size()) + 1;
    const std::u16string decoded = codepage::decode(*crypted);
    return QString::fromStdU16String(decoded);
}

} // namespace ostrane
