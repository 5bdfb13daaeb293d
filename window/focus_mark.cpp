#include "window/focus_mark.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QWidget>

namespace ostrane {

void drawFocusMark(QWidget *control)
{
    if (!control->hasFocus())
        return;
    QStylePainter painter(control);
    QStyleOptionFocusRect option;
    option.initFrom(control);
    option.backgroundColor = control->palette().color(control->backgroundRole());
    option.rect = control->rect().adjusted(1, 1, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace ostrane
