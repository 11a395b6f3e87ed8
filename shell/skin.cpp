#include "shell/skin.h"

void LoadSkin() {}

void ReleaseSkin() {}
