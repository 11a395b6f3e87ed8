#pragma once
// Getting the file index ready on the worker thread, once per run: the
// change watches, the volumes, the walker and the exclusion lists.

void PrepareFileIndex();
