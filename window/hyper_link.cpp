#include "window/hyper_link.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "window/pictures/pointing-hand-32.xpm"

namespace ostrane {

HyperLink::HyperLink(QWidget *parent) : QLabel(parent)
{
    setCursor(pointingHand());
    setFocusPolicy(Qt::TabFocus);
    setAlignment(Qt::AlignCenter);
}

QCursor HyperLink::pointingHand()
{
    return QCursor(QPixmap(pointing_hand_32), kHotSpot.x(), kHotSpot.y());
}

void HyperLink::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated(url);
    QLabel::mouseReleaseEvent(event);
}

void HyperLink::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit activated(url);
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace ostrane
