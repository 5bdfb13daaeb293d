#pragma once

#include <QLineEdit>

namespace ostrane {

// A one-line text box without a length limit whose input can be masked: PasswordChar is "*" to
// show every character as "*", or "" to show the text in clear.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);

    QString PasswordChar() const { return passwordChar_; }
    void setPasswordChar(const QString &mask);

private:
    QString passwordChar_;
    bool secret_ = false;
};

} // namespace ostrane
