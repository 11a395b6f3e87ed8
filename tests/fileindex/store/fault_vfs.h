#pragma once
// An SQLite file layer for tests that makes the disk misbehave, and the same
// for files written whole: the k-th write, sync, read or truncate (counted
// over every file since the layer was armed) answers a full disk or an I/O
// error, once or from then on, and may cut the power there: what each file
// got since its last sync is then dropped or torn at a sector boundary, and
// every later call fails until the layer is cleared, as a machine that is
// off answers nothing.

#include <sqlite3.h>

#include "infra/win/file_replace.h"

enum class FaultOp { Write, Sync, Read, Truncate };
enum class PowerCut { None, Drop, Tear };

struct FaultPlan {
    FaultOp op = FaultOp::Write;
    int at = 0;               // 1 for the first call of that kind; 0 for none
    int error = SQLITE_FULL;  // SQLITE_FULL, or SQLITE_IOERR for the call's own I/O error
    bool lasting = false;     // every later call of that kind fails too
    PowerCut cut = PowerCut::None;
};

// The layer's name, registered once over the default file layer.
const char* FaultVfs();
// The same faults, counted with those of the layer, for files written whole
// (the settings, rule files, snapshots): writes and flushes fail as planned,
// and the move over the target counts as a sync.
const FileWriteCalls* FaultFileCalls();
// The power goes now, as a planned cut would.
void CutPowerNow();
// Counts start again from zero; what files got since their last sync is
// watched from here on.
void ArmFault(const FaultPlan& plan);
// The disk works again (the power is back); counting goes on.
void ClearFault();
// Calls of that kind since the layer was armed.
int FaultCalls(FaultOp op);
// True once the planned fault was answered.
bool FaultFired();
