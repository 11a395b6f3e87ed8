#include "update/updater.h"

updater::updater() = default;
updater::~updater() { Stop(); }

int updater::ApplyPendingUpdate() { return -1; }

void updater::Stop() {}
