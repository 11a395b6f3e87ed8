#pragma once
// Internet handles are declared with the other handles in the native windows.h.
#include <windows.h>
