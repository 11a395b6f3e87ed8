#pragma once
// Hands programs to the index's "software" database, where a path already
// present keeps its row and its usage count, and a program in a folder the
// user left out is not handed.

#include <vector>

#include "catalog/software_hit.h"

// Consumes the entries. 0.
int InsertSoftwareEntries(std::vector<SoftwareEntry>& entries);
