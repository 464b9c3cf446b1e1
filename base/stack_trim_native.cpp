#include "base/stack_trim.h"

// The kernel keeps only the stack pages a thread touched, and the process has no tray state
// in which to trim them.
void releaseUnusedStack() {}
