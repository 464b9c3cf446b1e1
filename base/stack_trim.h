#pragma once
// Hands the pages of the calling thread's stack below the part it uses now back to the system:
// what they hold is dead, so they need no memory until the stack grows into them again. The
// process's working-set trim does this on Windows, but Wine ignores that call and keeps about a
// megabyte of every thread's stack resident from the thread's start. Does nothing elsewhere.
void releaseUnusedStack();
