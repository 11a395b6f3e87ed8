/*
 * Declarations of the software tab's keyword search and top-programs list, both filling hits.
 */
#pragma once
// The software tab's searches.

#include <vector>

#include "catalog/software_hit.h"

int SearchSoftware(const std::wstring& keyword, std::vector<SoftwareHit>& hits);
int TopSoftware(int count, std::vector<SoftwareHit>& hits);
