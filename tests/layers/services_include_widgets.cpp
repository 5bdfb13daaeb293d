// Must not compile: the services interface needs Qt Core only.
#include <QWidget>
int main() {}
