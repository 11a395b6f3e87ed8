// runas.exe: opens what the search box asks it to open, hidden from it.

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 1; }
