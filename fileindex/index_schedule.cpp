#include "fileindex/index_schedule.h"

int ScanIfDue() { return -1; }
int CatalogPass() { return 0; }
double ScanProgress() { return -1.0; }
