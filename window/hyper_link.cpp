/*
 * Makes a label act as a link: releasing the left button inside it, or pressing Return, Enter or
 * Space while it has focus, emits activated with its url, and a focus mark is drawn over the
 * label's own painting. Building the first HyperLink installs an accessibility factory, once per
 * process, so assistive tools see each one as a Link with one press action that emits the same
 * signal.
 */
#include "window/hyper_link.h"

#include "window/focus_mark.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "window/pictures/pointing-hand-32.xpm"

namespace ostrane {

namespace {

// A screen reader knows the link as a link, named by its caption, that can be pressed.
class HyperLinkAccessible final : public QAccessibleWidget {
public:
    explicit HyperLinkAccessible(HyperLink *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override
    {
        const QString text = QAccessibleWidget::text(kind);
        // An explicitly set accessible name wins; only an empty name falls back to the caption.
        return kind == QAccessible::Name && text.isEmpty() ? link()->text() : text;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            emit link()->activated(link()->url);
    }

private:
    HyperLink *link() const { return static_cast<HyperLink *>(widget()); }
};

QAccessibleInterface *accessibleHyperLink(const QString &className, QObject *object)
{
    if (className == QLatin1String(HyperLink::staticMetaObject.className()))
        return new HyperLinkAccessible(static_cast<HyperLink *>(object));
    return nullptr;
}

} // namespace

HyperLink::HyperLink(QWidget *parent) : QLabel(parent)
{
    // The comma expression lets a function-local static run installFactory exactly once, however
    // many links are built.
    static const bool describedAsLink = (QAccessible::installFactory(accessibleHyperLink), true);
    Q_UNUSED(describedAsLink);
    setCursor(pointingHand());
    setFocusPolicy(Qt::TabFocus);
    setAlignment(Qt::AlignCenter);
}

QCursor HyperLink::pointingHand()
{
    return QCursor(QPixmap(pointing_hand_32), kHotSpot.x(), kHotSpot.y());
}

void HyperLink::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    drawFocusMark(this);
}

void HyperLink::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label's rect emits nothing, so dragging off the link before letting go
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated(url);
    QLabel::mouseReleaseEvent(event);
}

void HyperLink::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit activated(url);
        // Returning without calling QLabel keeps the activating key from being handled a second
        // time.
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace ostrane
