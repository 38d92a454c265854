/*
 * Carries one occurrence to the listeners: the base holds a type tag, a stop flag and the current
 * target, and the subclasses add touches, a key or a named payload. Receivers cast down statically
 * by the tag, so it must agree with the concrete class, and each subclass constructor fixes its
 * own. The stop flag is never cleared again, so an event object is meant for one dispatch.
 */
#pragma once
// Events handed to listeners. stopPropagation() ends the dispatch of this
// event after the current listener.
#include "kelp/input/KeyCode.h"
#include <string>
#include <vector>

namespace kelp {

class Node;
class Touch;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    /// The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    // Set by the dispatcher before each listener is called.
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode code) : Event(Type::TOUCH), code_(code) {}
    EventCode getEventCode() const { return code_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }
    // Stores plain pointers without retaining the touches, so whoever fills the list must keep
    // them alive during the dispatch.
    void setTouches(std::vector<Touch*> t) { touches_ = std::move(t); }

private:
    EventCode code_;
    std::vector<Touch*> touches_;
};

class EventKeyboard : public Event {
public:
    using KeyCode = kelp::KeyCode;
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name) : Event(Type::CUSTOM), name_(name) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    // The pointer is neither copied from nor freed here; what it refers to must outlive the
    // dispatch.
    void setUserData(void* data) { userData_ = data; }

private:
    std::string name_;
    void* userData_ = nullptr;
};

} // namespace kelp
