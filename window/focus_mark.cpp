/*
 * Draws the current style's focus frame, inset by one pixel, on the surface widget, and only while
 * the control has the keyboard focus. The control supplies the palette, state and background
 * colour.
 */
#include "window/focus_mark.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWidget>

namespace ostrane {

void drawFocusMark(QWidget *control, QWidget *surface)
{
    if (!control->hasFocus())
        return;
    if (!surface)
        surface = control;
    // Paints on the surface but takes the style from the control, so the frame matches the control
    // even when another widget does the drawing.
    QStylePainter painter(surface, control);
    QStyleOptionFocusRect option;
    option.initFrom(control);
    option.backgroundColor = control->palette().color(control->backgroundRole());
    option.rect = surface->rect().adjusted(1, 1, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace ostrane
