/*
 * Presents the widget to assistive tools as a notification and announces text by showing it again
 * under that text as its accessible name; a single-shot timer hides it 1.5 seconds later.
 */
#include "window/screen_reader_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ostrane {

namespace {

QAccessibleInterface *accessibleNotice(const QString &className, QObject *object)
{
    if (className == QLatin1String(ScreenReaderNotice::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<ScreenReaderNotice *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

ScreenReaderNotice::ScreenReaderNotice(QWidget *parent) : QWidget(parent)
{
    // Installs the factory on the first construction only.
    static const bool describedAsNotice = (QAccessible::installFactory(accessibleNotice), true);
    Q_UNUSED(describedAsNotice);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(1, 1);
    hide();
    // A notification is announced as it appears, so it goes again before the next one.
    hideAgain_.setSingleShot(true);
    hideAgain_.setInterval(1500);
    connect(&hideAgain_, &QTimer::timeout, this, &QWidget::hide);
}

void ScreenReaderNotice::say(const QString &text)
{
    // Hiding first turns the show below into a fresh appearance even while a notice is still up,
    // so repeated text is announced again.
    hide();
    setAccessibleName(text);
    show();
    hideAgain_.start();
}

} // namespace ostrane
