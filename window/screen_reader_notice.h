#pragma once

#include <QTimer>
#include <QWidget>

namespace ostrane {

// Tells a screen reader that a command did its work ("Entry added."): an invisible, one-pixel
// notification that assistive tools announce when it appears. Nothing shows on the screen.
class ScreenReaderNotice : public QWidget {
    Q_OBJECT
public:
    explicit ScreenReaderNotice(QWidget *parent = nullptr);

    void say(const QString &text);

private:
    QTimer hideAgain_;
};

} // namespace ostrane
