/*
 * Paints the label as usual, then draws the focus mark over it; StrongFocus takes the focus from
 * both Tab and clicks.
 */
#include "window/picture_box.h"

#include "window/focus_mark.h"

namespace ostrane {

PictureBox::PictureBox(QWidget *parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    drawFocusMark(this);
}

} // namespace ostrane
