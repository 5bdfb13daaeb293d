// Replaces one file again and again with two contents of different sizes, until it is killed.
// Usage: replace_file_loop FILE

#include "runtime/qt_services.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray contents[] = {QByteArray(3 * 1024 * 1024 + 17, 'a'), QByteArray(2 * 1024 * 1024 + 5, 'b')};
    ostrane::QtServices services;
    std::puts("writing");
    std::fflush(stdout);
    for (unsigned long n = 0;; ++n) {
        if (!services.replaceFile(path, contents[n % 2]).ok())
            return 1;
    }
}
