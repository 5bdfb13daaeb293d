// Must not compile: the list file store knows nothing of the window.
#include "window/form1.h"
int main() {}
