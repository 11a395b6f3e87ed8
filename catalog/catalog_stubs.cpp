#include "catalog/shell_folders.h"
#include "catalog/software_search.h"

// No programs are catalogued until the software sources are read.

int SearchSoftware(const std::wstring&, std::vector<SoftwareHit>&) { return 0; }
int TopSoftware(int, std::vector<SoftwareHit>&) { return 0; }
int FindShellFolders(const std::wstring&, std::vector<SoftwareHit>& hits) { return static_cast<int>(hits.size()); }
bool IsShellFolderName(const std::wstring&) { return false; }
HICON ShellFolderIcon(const std::wstring&) { return nullptr; }
