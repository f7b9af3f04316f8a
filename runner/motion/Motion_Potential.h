// Linear and potential-field motion planners: move an instance toward a goal one step at a time,
// or simulate the whole walk into a path and put the instance back where it was.
//
// The planners see the instance through IMPAgent: its position and direction, the moves (direction
// first, then position, as the instance's own setters do) and the obstacle test, which the caller
// answers with the place test that the object argument selects (a given object, every instance, or
// only solid ones). All coordinates and angles are single precision; angles are degrees that grow
// counter-clockwise with y pointing down. Main thread only.
#pragma once

class CPath;

class IMPAgent {
public:
    virtual ~IMPAgent() {}
    virtual float GetX() const = 0;
    virtual float GetY() const = 0;
    virtual float GetDirection() const = 0;
    virtual void SetDirection(float degrees) = 0;
    virtual void SetPosition(float x, float y) = 0;
    // True when the instance placed at (x, y) meets no obstacle: with an object (index or instance
    // id) no instance of it; with -3 and checkAll no instance at all; with -3 alone no solid one.
    virtual bool IsFree(float x, float y, int object, bool checkAll) = 0;
    // True only when IsFree would answer true at every position of the rectangle (x1, y1)-(x2, y2)
    // (corners in any order): nothing that could meet the instance lies within its reach there. A
    // walk of many short steps inside such a rectangle skips their tests. The default knows of no
    // such rectangle.
    virtual bool FreeThroughout(float x1, float y1, float x2, float y2, int object, bool checkAll)
    {
        (void)x1, (void)y1, (void)x2, (void)y2, (void)object, (void)checkAll;
        return false;
    }
};

struct MPPotentialSettings {
    float maxRotation = 30;
    float rotationStep = 10;
    float lookAhead = 3;
    bool turnOnSpot = true;
};

float MP_PointDirection(float x1, float y1, float x2, float y2);
// True when the goal lies within one step, whether or not it could be entered.
bool MP_LinearStep(IMPAgent& inst, float xg, float yg, float stepSize, int object, bool checkAll);
// A simulated walk (the two path planners) fails once its path holds this many points. A step size
// tiny next to the distance makes a walk of as many steps as single-precision positions allow
// along the way (2^24 and more), each a point of the path: hundreds of megabytes for one call. A
// walk that fails so keeps the points it made, as one stopped by a wall does.
constexpr int32_t kMPMaxWalkPoints = 1 << 20;
bool MP_LinearPath(IMPAgent& inst, CPath* path, float xg, float yg, float stepSize, int object, bool checkAll);
bool MP_PotentialStep(IMPAgent& inst, float xg, float yg, float stepSize, int object, bool checkAll);
bool MP_PotentialPath(IMPAgent& inst, CPath* path, float xg, float yg, float stepSize, float factor, int object,
                      bool checkAll);
// Stores the settings; each of the first three is raised to at least 1.
void MP_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool turnOnSpot);
const MPPotentialSettings& MP_GetPotentialSettings();
// Back to the defaults (a new run).
void MP_ResetPotentialSettings();
