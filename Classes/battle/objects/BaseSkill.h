#pragma once
// The base of the objects a skill leaves in the battle to act over time (the
// laser is the one kind). The battle keeps at most one in its skill slot,
// updates it every frame while its destroy flag is down, offers it the
// player's touches when it is a caster, and deletes it once the flag is up.
//
// A subclass runs its own state machine in isCasterUpdate, which the frame
// update calls before the base adds the frame's time: the state machine sees
// the elapsed time without the current frame.
#include "battle/objects/BaseGameObject.h"

#include <cstdint>

enum SkillType : int32_t {
    SKILL_TYPE_LASER = 1,
};

class BaseSkill : public BaseGameObject {
public:
    /// `skillId` names the skill that made the object (1 for the main
    /// cannon's laser); `caster` objects belong to the player and take touches.
    BaseSkill(kelp::Layer* layer, GameObjectType type, SkillType skillType, bool caster, int32_t skillId);

    /// isCasterUpdate(dt), then the base update.
    void gameObjectUpdate(float dt) override;
    /// The subclass's state machine; the base one does nothing.
    virtual void isCasterUpdate(float dt);

    bool isCaster() const { return m_caster; }
    int32_t getSkillId() const { return m_skillId; }
    SkillType getSkillType() const { return m_skillType; }
    bool isSend() const { return m_send; }
    void setSend(bool send) { m_send = send; }
    int32_t getState() const { return m_state; }

protected:
    int32_t m_skillId;
    bool m_caster;
    float m_nextTime = 0.0f; ///< elapsed time at which the current state acts next
    int32_t m_state = 0;
    bool m_send = false;
    SkillType m_skillType;
};
