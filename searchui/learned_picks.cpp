// Clearing the learned picks from the window, with its usage record.

#include "searchui/learned_picks.h"

#include "fileindex/keyword_picks.h"
#include "searchui/open_records.h"

int ClearLearnedPicks() {
    SendRecord(ClearPicksRecord(KeywordPicks::Instance().ClearAll()));
    return 0;
}
