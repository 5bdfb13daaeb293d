// Must not compile: the list file store knows nothing of the window.
#include "window/main_window.h"
int main() {}
