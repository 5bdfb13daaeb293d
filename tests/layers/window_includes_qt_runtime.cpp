// Must not compile: the window reaches the platform only through the services interface.
#include "runtime/qt_services.h"
int main() {}
