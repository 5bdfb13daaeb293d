#include "window/text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>

#include <limits>

namespace ostrane {

namespace {

// The platform style draws masked text with its own dot; Ostrane masks with "*".
class AsteriskMaskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *asteriskMaskStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new AsteriskMaskStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
    // No text box limits its text: a master password of any length is kept whole.
    setMaxLength(std::numeric_limits<int>::max());
}

void TextBox::setPasswordChar(const QString &mask)
{
    Q_ASSERT(mask.isEmpty() || mask == QLatin1String("*"));
    passwordChar_ = mask;
    setEchoMode(mask.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
    // A box that was ever masked holds a secret: no input-method composition, also in clear.
    if (!mask.isEmpty() && !masked_) {
        masked_ = true;
        setStyle(asteriskMaskStyle());
        setHoldsPassword();
    }
    setAttribute(Qt::WA_InputMethodEnabled, !masked_);
}

void TextBox::setHoldsPassword()
{
    if (holdsPassword_)
        return;
    holdsPassword_ = true;
    // On X11, selecting text hands it to every program as the primary selection (a middle click
    // pastes it). Qt does that inside its own key and mouse handling, so whatever this box put
    // there while handling an event is taken back before the event loop could serve it to anyone.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) {
        connect(clipboard, &QClipboard::selectionChanged, this, [this] {
            if (handlingEvent_)
                tookSelection_ = true;
        });
    }
}

bool TextBox::event(QEvent *event)
{
    if (!holdsPassword_ || handlingEvent_)
        return QLineEdit::event(event);
    handlingEvent_ = true;
    tookSelection_ = false;
    const bool handled = QLineEdit::event(event);
    handlingEvent_ = false;
    if (tookSelection_) {
        tookSelection_ = false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->ownsSelection())
            clipboard->clear(QClipboard::Selection);
    }
    return handled;
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (holdsPassword_ && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// A box that holds a password offers a menu without Copy and Cut: Undo, Redo, Paste, Delete and
// Select All, each enabled as in the usual menu.
void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!holdsPassword_) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QAction *action = menu->addAction(text, this, slot);
        action->setShortcut(key);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(enabled);
    };
    const bool editable = !isReadOnly();
    add(tr("&Undo"), QKeySequence::Undo, editable && isUndoAvailable(), &QLineEdit::undo);
    add(tr("&Redo"), QKeySequence::Redo, editable && isRedoAvailable(), &QLineEdit::redo);
    menu->addSeparator();
    add(tr("&Paste"), QKeySequence::Paste, editable && !QGuiApplication::clipboard()->text().isEmpty(),
        &QLineEdit::paste);
    add(tr("Delete"), QKeySequence::Delete, editable && hasSelectedText(), [this] { del(); });
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, !text().isEmpty(), &QLineEdit::selectAll);
    menu->popup(event->globalPos());
}

} // namespace ostrane
