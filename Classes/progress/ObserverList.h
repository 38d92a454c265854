#pragma once
// The observer lists of the progress singletons: per event an ordered list of
// plain function pointers. Add appends (the same function twice is called
// twice), remove deletes the first match, notify calls them all in order.
//
// Observers are screens, and a screen may close itself from inside its
// observer (removing its functions). Notify therefore walks a snapshot and
// skips entries that were removed meanwhile, so the list is never iterated
// while it changes and a closed screen is not called back.
#include <algorithm>
#include <vector>

template <class Fn>
class ObserverList {
public:
    void add(Fn fn) { fns_.push_back(fn); }

    void remove(Fn fn) {
        auto it = std::find(fns_.begin(), fns_.end(), fn);
        if (it != fns_.end()) fns_.erase(it);
    }

    template <class... Args>
    void notify(Args... args) const {
        const std::vector<Fn> snapshot = fns_;
        for (Fn fn : snapshot) {
            if (!fn || std::find(fns_.begin(), fns_.end(), fn) == fns_.end()) continue;
            fn(args...);
        }
    }

    size_t size() const { return fns_.size(); }
    void clear() { fns_.clear(); }

private:
    std::vector<Fn> fns_;
};
