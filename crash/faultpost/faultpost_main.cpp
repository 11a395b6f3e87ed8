// faultpost.exe: packs and uploads the evidence of a crash of quendo.

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
