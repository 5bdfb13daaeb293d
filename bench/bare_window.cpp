// The yardstick for start-up, shut-down and memory: a bare Qt window of Ostrane's size with a
// list, three text boxes and three buttons, built the same way and doing nothing else.

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(360, 340);
    auto *list = new QListWidget(&window);
    list->setGeometry(0, 40, 257, 264);
    for (int i = 0; i < 3; ++i) {
        auto *box = new QLineEdit(&window);
        box->setGeometry(i * 130, 16, 97, 19);
        auto *button = new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window);
        button->setGeometry(272, 40 + i * 48, 73, 25);
    }
    window.show();
    return app.exec();
}
