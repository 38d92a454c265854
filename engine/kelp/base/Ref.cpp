#include "kelp/base/Ref.h"

#include "kelp/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace kelp {
namespace {
std::atomic<uint32_t> g_nextId{1};
} // namespace

Ref::Ref() : id_(g_nextId.fetch_add(1, std::memory_order_relaxed)) {}

Ref::~Ref() {
    // A Ref deleted directly while the pool still holds it would be released
    // again at the next drain; drop those entries instead of crashing later.
    AutoreleasePool& pool = AutoreleasePool::current();
    if (pool.size() != 0 && pool.contains(this)) {
        log("Ref %u deleted while still in the autorelease pool", id_);
        pool.remove(this);
    }
}

void Ref::retain() {
    assert(refCount_ > 0 && "retain on a released Ref");
    ++refCount_;
}

void Ref::release() {
    if (refCount_ == 0) {
        log("Ref %u released below zero", id_);
        assert(false && "Ref released below zero");
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    // One pool for the main thread, which is the only thread that touches
    // engine objects. Never destroyed, so Refs that outlive static
    // destruction order can still look at it.
    static AutoreleasePool* pool = new AutoreleasePool;
    return *pool;
}

void AutoreleasePool::add(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::drain() {
    // Objects released here may autorelease others (a destructor creating
    // something); those land in the fresh list and wait for the next drain.
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void AutoreleasePool::remove(const Ref* object) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
}

} // namespace kelp
