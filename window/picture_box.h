#pragma once

#include <QLabel>

namespace ostrane {

// A picture that takes its place in the tab order and shows when it has the focus.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ostrane
