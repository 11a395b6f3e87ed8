// The raises waiting for the worker, shared by the window thread and the worker.

#include "fileindex/store/kept_raises.h"

#include <algorithm>
#include <utility>

namespace {

// Adds the raise to its entry, or as a new one while there is room; true
// for a new entry.
bool Merge(std::vector<KeptRaise>& raises, KeptRaise raise) {
    auto same = std::find_if(raises.begin(), raises.end(), [&](const KeptRaise& kept) {
        return kept.path == raise.path && kept.category == raise.category;
    });
    if (same != raises.end()) {
        same->uses += raise.uses;
        return false;
    }
    if (raises.size() >= KeptRaises::kMostEntries) return false;
    raises.push_back(std::move(raise));
    return true;
}

}  // namespace

KeptRaises& KeptRaises::Instance() {
    static KeptRaises raises;
    return raises;
}

bool KeptRaises::Keep(KeptRaise raise) {
    std::lock_guard<std::mutex> hold(lock_);
    return Merge(raises_, std::move(raise));
}

std::vector<KeptRaise> KeptRaises::Take() {
    std::vector<KeptRaise> taken;
    std::lock_guard<std::mutex> hold(lock_);
    taken.swap(raises_);
    return taken;
}

void KeptRaises::PutBack(std::vector<KeptRaise> raises) {
    if (raises.empty()) return;
    std::vector<KeptRaise> merged;
    std::lock_guard<std::mutex> hold(lock_);
    for (auto* list : {&raises, &raises_}) {
        for (KeptRaise& raise : *list) Merge(merged, std::move(raise));
    }
    raises_.swap(merged);
}

size_t KeptRaises::size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return raises_.size();
}

bool KeptRaises::Any(const std::function<bool(const KeptRaise&)>& which) const {
    std::lock_guard<std::mutex> hold(lock_);
    return std::any_of(raises_.begin(), raises_.end(), which);
}
