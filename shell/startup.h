#pragma once
// The start-up order of the program.

#include <windows.h>

// The message loop's exit code, or 0 when the search window failed.
int RunMainWindow(const wchar_t* commandLine, int showCommand);
// The whole program between the process statics: answers the exit code.
int RunQuendo(HINSTANCE instance, const wchar_t* commandLine, int showCommand);
