/*
 * Keeps one process-wide list of plain function pointers and calls them in the order they were
 * added; running the list does not empty it.
 */
#include "host/ExitHooks.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<ExitHooks::Hook>& hooks() {
    static std::vector<ExitHooks::Hook> list;
    return list;
}
} // namespace

void ExitHooks::add(Hook hook) {
    if (!hook) return;
    auto& list = hooks();
    if (std::find(list.begin(), list.end(), hook) == list.end()) list.push_back(hook);
}

void ExitHooks::remove(Hook hook) {
    auto& list = hooks();
    auto it = std::find(list.begin(), list.end(), hook);
    if (it != list.end()) list.erase(it);
}

void ExitHooks::runAll() {
    // A copy: a hook may remove itself or others while the list runs.
    const std::vector<Hook> snapshot = hooks();
    // Because of the copy, a hook removed during this run is still called, and one added waits for
    // the next run.
    for (Hook hook : snapshot) hook();
}

void ExitHooks::clear() { hooks().clear(); }

size_t ExitHooks::count() { return hooks().size(); }
