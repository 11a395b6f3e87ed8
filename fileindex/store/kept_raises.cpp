// The raises waiting for the worker, shared by the window thread and the worker.

#include "fileindex/store/kept_raises.h"

#include <iterator>
#include <utility>

KeptRaises& KeptRaises::Instance() {
    static KeptRaises raises;
    return raises;
}

void KeptRaises::Keep(KeptRaise raise) {
    std::lock_guard<std::mutex> hold(lock_);
    raises_.push_back(std::move(raise));
}

std::vector<KeptRaise> KeptRaises::Take() {
    std::vector<KeptRaise> taken;
    std::lock_guard<std::mutex> hold(lock_);
    taken.swap(raises_);
    return taken;
}

void KeptRaises::PutBack(std::vector<KeptRaise> raises) {
    if (raises.empty()) return;
    std::lock_guard<std::mutex> hold(lock_);
    raises.insert(raises.end(), std::make_move_iterator(raises_.begin()), std::make_move_iterator(raises_.end()));
    raises_.swap(raises);
}

size_t KeptRaises::size() const {
    std::lock_guard<std::mutex> hold(lock_);
    return raises_.size();
}
