#pragma once
// Intrusive reference counting for engine objects (nodes, actions, textures).
// A new object starts with a count of 1 owned by its creator; create()-style
// factories autorelease it so the pool drops that reference after the frame
// unless somebody retained it. Battle objects of the game are plain C++
// objects and do not derive from Ref.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelp {

class Ref {
public:
    Ref();
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    /// Drops one reference; deletes the object when the count reaches zero.
    void release();
    /// Hands one reference to the current autorelease pool.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }
    /// Unique serial id, starting at 1 for the first object of the process.
    uint32_t getID() const { return id_; }

private:
    unsigned refCount_ = 1;
    uint32_t id_;
};

/// The pool that autorelease() feeds; the director drains it after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object);
    /// Releases every object added since the last drain, in insertion order.
    void drain();
    bool contains(const Ref* object) const;
    /// Forgets every entry of `object` without releasing it.
    void remove(const Ref* object);
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

/// Owning smart pointer over the intrusive count.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (p_) p_->release();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (p_) p_->release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace kelp
