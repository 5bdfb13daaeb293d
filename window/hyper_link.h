#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

namespace ostrane {

// A link that looks like one: its caption underlined in the link colour, a pointing hand over it.
// A click, or Enter or Space while it has the focus, asks for its address to be opened.
class HyperLink : public QLabel {
    Q_OBJECT
public:
    explicit HyperLink(QWidget *parent = nullptr);

    // The link's own colour: a light blue that reads well on the dark panel it sits on.
    static inline const QColor kLinkColour{0x80, 0xC0, 0xFF};

    QUrl url;

signals:
    void activated(const QUrl &url);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace ostrane
