/*
 * Wraps the path in double quotes behind Explorer's "/select," switch.
 */
#include "searchui/explorer_select.h"

std::wstring ExplorerSelectArguments(const std::wstring& path) { return L"/select,\"" + path + L"\""; }
