#pragma once

#include <QFrame>

namespace ostrane {

// A panel of the window (the login screen, the options panel, the maintenance panel): it paints its
// own background, so it hides what lies behind it, and assistive tools know it as a named panel
// inside the window rather than as a window of its own.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);

    // The panel's caption, which is also its name for assistive tools unless it is given another.
    QString caption() const { return caption_; }
    void setCaption(const QString &caption);

private:
    QString caption_;
};

} // namespace ostrane
