#pragma once
// The battle's world step without Box2D's islands.
//
// Every fixture of the battle is a sensor: fish, bullets and nets are moved
// by the game, and Box2D only has to tell which of them touch. b2World::Step
// still builds one island per moving body (none of them touches anything
// solid) and times every island with gettimeofday, about ninety clock reads
// a frame in Debian's build. While every contact in the world has a sensor
// side and there are no joints, each island is one body with nothing to
// solve, so this step does what Step would do in the same order, with
// Box2D's own contact update, fixture synchronisation and pair finding,
// but moves each body on its own: the same bits, the same contacts, begun
// and ended in the same order, and no clock. Otherwise it is Step itself.
//
// Main thread only; not from inside a world callback.
class b2World;

namespace sensorstep {

/// Steps `world` by `dt` as b2World::Step(dt, velocityIterations,
/// positionIterations) would. True when it took the sensor-only path, false
/// when it called Step (a solid contact, a joint, a step left unfinished).
bool step(b2World& world, float dt, int velocityIterations, int positionIterations);

/// Whether step() would take the sensor-only path for `world` now.
bool sensorsOnly(const b2World& world);

} // namespace sensorstep
