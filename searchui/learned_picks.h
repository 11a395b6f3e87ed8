#pragma once
// What the window does with the picks learned per keyword, for its dialogs.

// "清除学习记录": every pick of every category goes, and the usage record
// says so. 0.
int ClearLearnedPicks();
