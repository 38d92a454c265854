/*
 * Turns an angle into a direction, the direction into a far target, and lets a tagged move action
 * carry the sprite there. The body follows the sprite each frame, so the sprite is the source of
 * position, and a bullet without one gets no body and no turns. A bounce flips one component of
 * the direction and starts a new move from the current point.
 */
#include "battle/objects/Bullet.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "core/TextFormat.h"
#include "kelp/scene/Sprite.h"

#include <cmath>
#include <numbers>

namespace {

// Reach over time is equal for both flights, about 1307 units a second, so a bounce keeps the
// pace. Change these values in pairs.
constexpr float kFirstFlightSeconds = 1.5f;
constexpr float kFirstFlightReach = 1960.0f;
constexpr float kBounceFlightSeconds = 3.0f;
constexpr float kBounceFlightReach = 3920.0f;

} // namespace

Bullet::Bullet(kelp::Layer* layer, int cannonId, int sequence, float angle, const kelp::Vec2& origin, int zOrder,
               BigNumInfo attack, bool bouncing, bool fromPlayer)
    : BaseGameObject(layer, OBJECT_BULLET), m_fromPlayer(fromPlayer), m_sequence(sequence), m_cannonId(cannonId),
      m_bouncing(bouncing), m_attack(attack), m_angle(angle) {
    const float r = angle * std::numbers::pi_v<float> / 180.0f;
    m_dirX = std::sin(r);
    m_dirY = std::cos(r);
    // The main cannon's barrel is long: its bullets appear 2 x origin.y out
    // along it; a vice cannon's leave from (almost) the barrel's foot.
    const float k = cannonId == 0 ? 2.0f : 0.01f;
    // With origin (400, 50) and angle 90, the main cannon's bullet starts at (500, 50), a vice
    // cannon's at (400.5, 50).
    const kelp::Vec2 start(origin.x + k * origin.y * m_dirX, origin.y + k * origin.y * m_dirY);

    if (!layer) return;
    const std::string frame = formatText("Bullet_%02d.png", cannonId);
    m_sprite = holdBatchSprite(frame.c_str(), start, zOrder);
    if (!m_sprite) {
        kelp::log("bullet of cannon %d has no sprite %s", cannonId, frame.c_str());
        return;
    }
    m_sprite->setRotation(angle);
    // The target lies far off screen: the bullet leaves the screen (and is
    // destroyed there) long before the move ends.
    const kelp::Vec2 target(origin.x + kFirstFlightReach * m_dirX, origin.y + kFirstFlightReach * m_dirY);
    kelp::Action* move = kelp::MoveTo::create(kFirstFlightSeconds, target);
    move->setTag(kMoveTag);
    m_move = m_sprite->runAction(move);
}

Bullet::~Bullet() {
    // The body carries this bullet as user data, so it goes before the sprite it follows.
    removeCollider();
    releaseBatchSprite(m_sprite);
    m_move = nullptr;
}

void Bullet::gameObjectUpdate(float dt) {
    BaseGameObject::gameObjectUpdate(dt);
    if (m_sprite) m_body.follow(m_sprite->getPosition(), m_sprite->getRotation(), dt);
}

float Bullet::headingFor(float dx, float dy) {
    // A dx near zero is handled apart because the division below would overflow. Otherwise atan
    // knows only the slope, and the signs restore the quadrant: (1, 1) gives 45, (1, -1) gives
    // 135, (-1, -1) gives -135 and (-1, 1) gives -45.
    if (std::fabs(dx) <= 0.00001f) return dy >= 0.0f ? 0.0f : -180.0f;
    const float l = std::atan(dy / dx) * 180.0f / std::numbers::pi_v<float>;
    if (dy < 0.0f) return l < 0.0f ? 90.0f - l : -90.0f - l;
    return l >= 0.0f ? 90.0f - l : -90.0f - l;
}

void Bullet::Rotate(int edge) {
    if (!m_sprite) return;
    // Just after a turn the bullet may still be at the edge; a second flip there would send it
    // outward again.
    if (m_lastEdge != -1 && m_lastEdge == edge) return;
    if (m_turns >= kMaxTurns) return;
    ++m_turns;
    m_lastEdge = edge;
    if (m_sprite->getActionByTag(kMoveTag)) m_sprite->stopActionByTag(kMoveTag);
    m_move = nullptr;
    const kelp::Vec2 p = m_sprite->getPosition();
    // Edges 1 and 3 reverse the horizontal part, other values the vertical one.
    if (edge == 1 || edge == 3) {
        m_dirX = -m_dirX;
    } else {
        m_dirY = -m_dirY;
    }
    m_sprite->setRotation(headingFor(m_dirX, m_dirY));
    const kelp::Vec2 target(p.x + kBounceFlightReach * m_dirX, p.y + kBounceFlightReach * m_dirY);
    kelp::Action* move = kelp::MoveTo::create(kBounceFlightSeconds, target);
    move->setTag(kMoveTag);
    m_move = m_sprite->runAction(move);
}

void Bullet::addCollider(b2World* world) {
    if (!m_sprite) return;
    m_body.create(world, this, kShapeId, m_sprite->getPosition(), m_sprite->getRotation(), true);
}

void Bullet::removeCollider() { m_body.remove(); }

kelp::Vec2 Bullet::getTipPosition() const {
    if (!m_sprite) return kelp::Vec2();
    const kelp::Size& size = m_sprite->getContentSize();
    // The point is taken in the sprite's own space, so the conversion applies its rotation and the
    // tip stays at the front on any heading.
    const kelp::Vec2 world = m_sprite->convertToWorldSpace(kelp::Vec2(size.width * 0.5f, size.height));
    // The layer normally sits at the origin, where both spaces agree.
    return m_layer ? m_layer->convertToNodeSpace(world) : world;
}
