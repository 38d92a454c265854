/*
 * Fixes the order of a skill's frame: with dt 0.1 the first isCasterUpdate reads an elapsed time
 * of 0, the second 0.1.
 */
#include "battle/objects/BaseSkill.h"

BaseSkill::BaseSkill(kelp::Layer* layer, GameObjectType type, SkillType skillType, bool caster, int32_t skillId)
    : BaseGameObject(layer, type), m_skillId(skillId), m_caster(caster), m_skillType(skillType) {}

void BaseSkill::gameObjectUpdate(float dt) {
    isCasterUpdate(dt);
    BaseGameObject::gameObjectUpdate(dt);
}

void BaseSkill::isCasterUpdate(float /*dt*/) {}
