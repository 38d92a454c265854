#pragma once
// One scripted wave: the columns of a fish group released one after another
// along one path, each column a set of fish at fixed offsets around it.
//
// The battle layer calls gameObjectUpdate every 0.1 s while the group is not
// finished. At most one column leaves per call, so a column whose time has
// come waits for the next tick and two columns never leave together. Released
// columns go into the battle layer's group shoals and are from then on
// ordinary fish; the group itself draws nothing and has no body.
#include "battle/objects/BaseFish.h"

struct StageFishGroup;
class FishPath;
class b2World;

class FishGroup : public BaseGameObject {
public:
    /// Looks the group and the path up by id. `startDelay` is the stage
    /// entry's wait; `world` and `groupShoals` are not owned.
    FishGroup(kelp::Layer* layer, int groupId, int pathId, float startDelay, b2World* world, FishShoalList* groupShoals,
              int value);
    ~FishGroup() override;

    bool isGroupFinish() const { return m_finished; }
    /// Releases the next column once its time has come (see the top of the file).
    void gameObjectUpdate(float dt) override;

    StageFishGroup* getGroup() const { return m_group; }
    FishPath* getPath() const { return m_path; }
    int getNextColumn() const { return m_nextColumn; }
    float getNextReleaseTime() const { return m_nextReleaseTime; }

private:
    StageFishGroup* m_group;
    FishPath* m_path;
    float m_startDelay;
    b2World* m_world;
    FishShoalList* m_groupShoals;
    int m_value;
    int m_nextColumn = 0;
    float m_nextReleaseTime = 0.0f;
    bool m_finished = false;
};
