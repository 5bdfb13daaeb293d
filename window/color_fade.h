#pragma once

#include <QColor>
#include <QWidget>

namespace ostrane {

// A decoration that fades from one colour to another across its rectangle. It is purely for
// looks: it takes no mouse input and paints only where no sibling control lies, so the controls
// under its rectangle stay visible and usable.
//
// Its four stored values are red and blue components of the start and end colours, on a scale
// where values from 255 up give the full component and green is always 0. So "1000", "1" and
// "1500", "1000" fade from RGB 255, 0, 1 (red) at the top to RGB 255, 0, 255 (magenta) at the
// bottom.
class ColorFade : public QWidget {
    Q_OBJECT
public:
    explicit ColorFade(QWidget *parent = nullptr);

    QString start_red = QStringLiteral("1000");
    QString start_blue = QStringLiteral("1");
    QString end_red = QStringLiteral("1500");
    QString end_blue = QStringLiteral("1000");

    QColor startColor() const;
    QColor endColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ostrane
