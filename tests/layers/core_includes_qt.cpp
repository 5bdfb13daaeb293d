// Must not compile: the core is standard C++ only.
#include <QString>
int main() {}
