#pragma once
// The skin: button image strips from the "skin" folder beside the program.

void LoadSkin();
void ReleaseSkin();
