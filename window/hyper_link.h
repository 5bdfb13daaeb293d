#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QPoint>
#include <QUrl>

namespace ostrane {

// A link that looks like one: its caption underlined in the link colour, and over it a pointing
// hand of its own (window/pictures/pointing-hand-32.xpm), the same on every desktop.
// A click, or Enter or Space while it has the focus, asks for its address to be opened.
class HyperLink : public QLabel {
    Q_OBJECT
public:
    explicit HyperLink(QWidget *parent = nullptr);

    // The link's own colour: a light blue that reads well on the dark panel it sits on.
    static inline const QColor kLinkColour{0x80, 0xC0, 0xFF};

    // The pointer over the link, with its hot spot at the fingertip.
    static QCursor pointingHand();
    static constexpr QPoint kHotSpot{11, 1};

    QUrl url;

signals:
    void activated(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace ostrane
