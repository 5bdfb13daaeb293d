#include "window/text_box.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>

#include <limits>

namespace ostrane {

namespace {

// The platform style draws masked text with its own dot; Ostrane masks with "*".
class AsteriskMaskStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *asteriskMaskStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new AsteriskMaskStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TextBox::TextBox(QWidget *parent) : QLineEdit(parent)
{
    // No text box limits its text: a master password of any length is kept whole.
    setMaxLength(std::numeric_limits<int>::max());
}

void TextBox::setPasswordChar(const QString &mask)
{
    Q_ASSERT(mask.isEmpty() || mask == QLatin1String("*"));
    passwordChar_ = mask;
    setEchoMode(mask.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
    // A box that was ever masked holds a secret: no input-method composition, also in clear.
    if (!mask.isEmpty() && !secret_) {
        secret_ = true;
        setStyle(asteriskMaskStyle());
    }
    setAttribute(Qt::WA_InputMethodEnabled, !secret_);
}

} // namespace ostrane
