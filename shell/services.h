#pragma once
// The services under the window: rule files, machine identifier, rule
// download, reporter and the background worker.

// 0, or -1 when the background worker could not be created.
int StartServices();
int StopServices();
