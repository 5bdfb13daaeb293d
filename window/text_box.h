#pragma once

#include <QLineEdit>

namespace ostrane {

// A one-line text box without a length limit whose input can be masked: PasswordChar is "*" to
// show every character as "*", or "" to show the text in clear.
//
// A box that holds a password (setHoldsPassword, and every box that was ever masked) lets its text
// out by no door of its own: no Ctrl+C, Ctrl+X or Ctrl+Insert, no Copy or Cut in its menu, and on
// X11 no primary selection of what is selected in it. Only "Copy PW" puts a password on the
// clipboard.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);

    QString PasswordChar() const { return passwordChar_; }
    void setPasswordChar(const QString &mask);

    // Whether the box was ever masked: its text is a master password, also while shown in clear.
    bool isMasked() const { return masked_; }

    void setHoldsPassword();
    bool holdsPassword() const { return holdsPassword_; }

    // Sets the text the way the program does: nothing is left to undo, so Ctrl+Z cannot bring
    // back what the box held before. clear() hides QLineEdit's, which leaves the old text in the
    // undo history.
    void clear() { setText(QString()); }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString passwordChar_;
    bool masked_ = false;
    bool holdsPassword_ = false;
    bool handlingEvent_ = false;
    bool tookSelection_ = false;
};

} // namespace ostrane
