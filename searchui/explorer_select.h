#pragma once
// The arguments that make Explorer open a folder with one item selected.

#include <string>

// "/select," and the path in double quotation marks: Explorer splits its
// arguments at commas, and a comma is a legal character of a path.
std::wstring ExplorerSelectArguments(const std::wstring& path);
