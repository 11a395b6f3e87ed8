#pragma once
// The catalogue's steps in the worker loop. Worker thread only, COM
// initialised.

#include <windows.h>

#include <ctime>

// Reads the shortcuts afresh and rebuilds the catalogue. 0.
int RebuildSoftwareCatalog();
// System tools, App Paths entries and the catalogued targets into the
// "software" database; once, at worker start, after the first rebuild. 0.
int InsertCataloguedSoftware();
// Running programs and catalogue, when more than 60 seconds of clock() time
// passed since lastRefresh (then set to now). True when it refreshed.
bool RefreshSoftwareCatalogIfDue(clock_t& lastRefresh);
// Milliseconds from now until RefreshSoftwareCatalogIfDue would refresh.
DWORD SoftwareCatalogDueInMs(clock_t lastRefresh);
