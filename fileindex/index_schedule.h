#pragma once
// Full scans and the catalog pass on the worker thread.

int ScanIfDue();
int CatalogPass();
// -1.0 while no scan runs, else the share of accepted paths stored so far.
double ScanProgress();
