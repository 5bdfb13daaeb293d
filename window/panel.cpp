/*
 * Registers, on first construction, an accessibility factory that presents Panel objects as panes,
 * and keeps a caption that doubles as the panel's accessible name.
 */
#include "window/panel.h"

#include <QAccessibleWidget>

namespace ostrane {

namespace {

QAccessibleInterface *accessiblePanel(const QString &className, QObject *object)
{
    if (className == QLatin1String(Panel::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<Panel *>(object), QAccessible::Pane);
    return nullptr;
}

} // namespace

Panel::Panel(QWidget *parent) : QFrame(parent)
{
    // The static initializer runs only once, so the factory is installed a single time however
    // many panels are built.
    static const bool describedAsPanel = (QAccessible::installFactory(accessiblePanel), true);
    Q_UNUSED(describedAsPanel);
    setAutoFillBackground(true);
}

void Panel::setCaption(const QString &caption)
{
    caption_ = caption;
    setAccessibleName(caption);
}

} // namespace ostrane
