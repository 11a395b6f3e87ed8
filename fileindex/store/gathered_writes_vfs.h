#pragma once
// An SQLite file layer over another that gathers writes at consecutive
// offsets into one large write, and reads and writes at the handle's file
// pointer. A commit of a full scan's part writes a thousand pages one by one,
// and under Wine every read or write told its offset costs a round trip to
// its server; gathered and at the file pointer, they take a few dozen cheap
// calls. Gathered bytes always reach the file below before it is synced, read
// where they lie, sized, truncated, unlocked or closed, so SQLite sees its
// writes in the same order and at the same barriers as without the layer;
// bytes that could not be written by the time a writer's lock falls belong
// to a transaction that did not commit, and are dropped there.

#include <sqlite3.h>

// Registers the layer once (not as the default) and gives its name, for
// sqlite3_open_v2; null when it could not be registered.
const char* GatheredWritesVfs();

// The same layer over `below` under another name, for tests that watch what
// reaches the file below. Registered once per name; false when it failed.
bool RegisterGatheredWritesVfs(const char* name, sqlite3_vfs* below);
