#pragma once
// The special shell folders (My Computer, Control Panel, ...) by Chinese name.

#include <windows.h>

#include <string>
#include <vector>

#include "catalog/software_hit.h"

int FindShellFolders(const std::wstring& keyword, std::vector<SoftwareHit>& hits);
bool IsShellFolderName(const std::wstring& text);
// The caller owns and destroys the icon.
HICON ShellFolderIcon(const std::wstring& name);
