#pragma once
// Where the progress singletons keep their state: the engine's shared
// key-value store, unless a test or tool points them at one of its own.
#include "kelp/base/UserDefault.h"

class ProgressStore {
public:
    /// The store in use: the injected one, else kelp::UserDefault::getInstance().
    static kelp::UserDefault& get();
    /// Uses `store` from now on (not owned); nullptr returns to the shared store.
    /// Call releaseAll() too, or the singletons keep values cached from the old one.
    static void use(kelp::UserDefault* store);
    /// Deletes every progress singleton (GameData, CannonData, GodData,
    /// StageData, StageChange, HuaFeiData) so the next use reloads from the store.
    static void releaseAll();
};

/// Keeps the progress writes made while it lives in one commit, so a crash
/// keeps all of them or none: a purchase's level and its payment, a stage and
/// its award. Nests with the ones the progress classes open themselves.
class ProgressTransaction {
public:
    ProgressTransaction() : tx_(ProgressStore::get()) {}

private:
    kelp::UserDefault::Transaction tx_;
};
