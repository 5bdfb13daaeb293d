/*
 * Paints a vertical colour fade and takes no mouse input or focus. The colours come from four text
 * fields, each turned into a 0 to 255 component with green fixed at 0. Each paint leaves out the
 * rectangle of every visible sibling that is not a separate window, so the fade shows only in the
 * gaps between them.
 */
#include "window/color_fade.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace ostrane {

namespace {

int component(const QString &stored)
{
    // A text that is not a number gives 0. Larger values are clamped: "1500" gives 255.
    return std::clamp(stored.toInt(), 0, 255);
}

} // namespace

ColorFade::ColorFade(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QColor ColorFade::startColor() const
{
    return QColor(component(start_red), 0, component(start_blue));
}

QColor ColorFade::endColor() const
{
    return QColor(component(end_red), 0, component(end_blue));
}

void ColorFade::paintEvent(QPaintEvent *)
{
    QRegion free(rect());
    if (parentWidget()) {
        for (QObject *object : parentWidget()->children()) {
            auto *sibling = qobject_cast<QWidget *>(object);
            // Siblings that are hidden relative to the parent, such as a closed panel, do not cut
            // holes. The fade shows where they would lie.
            if (sibling && sibling != this && !sibling->isWindow() && sibling->isVisibleTo(parentWidget()))
                free -= sibling->geometry().translated(-pos());
        }
    }
    QPainter painter(this);
    painter.setClipRegion(free);
    // The gradient runs from the top edge to the bottom edge, so colours change only with height.
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, startColor());
    fade.setColorAt(1, endColor());
    painter.fillRect(rect(), fade);
}

} // namespace ostrane
