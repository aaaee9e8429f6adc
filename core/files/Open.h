#pragma once
// Opening a folder, a file or a web page in the user's desktop.

// Hands an absolute path or an http/https address to xdg-open as its one argument, never through
// a shell, and returns at once; anything else is ignored. Always 0. Main thread.
int runProcess(const char* pathOrAddress);
