// Linear and potential-field motion planners.
#include "runner/motion/Motion_Potential.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runner/path/Path.h"

namespace {

MPPotentialSettings g_settings;

constexpr float kPotentialDegToRad = 3.14159265358979f / 180.0f;

float Normalise(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    return a;
}

void MoveTo(IMPAgent& inst, float x, float y) {
    inst.SetDirection(MP_PointDirection(inst.GetX(), inst.GetY(), x, y));
    inst.SetPosition(x, y);
}

// One straight step toward the goal; true when the goal was within the step.
// The point one straight step from (x, y) toward the goal, and whether the goal lies within the
// step (the point is then the goal itself).
bool LinearTarget(float x, float y, float xg, float yg, float step, float& tx, float& ty) {
    float dx = xg - x, dy = yg - y;
    float d = std::sqrt(dx * dx + dy * dy);
    bool within = d <= step;
    tx = within ? xg : x + dx * step / d;
    ty = within ? yg : y + dy * step / d;
    return within;
}

bool LinearStepOnce(IMPAgent& inst, float xg, float yg, float step, int object, bool checkAll) {
    float x = inst.GetX(), y = inst.GetY();
    if (x == xg && y == yg) return true;
    float tx, ty;
    bool within = LinearTarget(x, y, xg, yg, step, tx, ty);
    if (inst.IsFree(tx, ty, object, checkAll)) MoveTo(inst, tx, ty);
    return within;
}

// A probe of one direction: within the allowed turn from the current heading, and both the
// look-ahead point and the step point free.
bool MP_PotentialTryDirection(float a, IMPAgent& inst, float step, int object, bool checkAll) {
    float diff = std::fabs(Normalise(a) - Normalise(inst.GetDirection()));
    if (diff > 180) diff = 360 - diff;
    if (diff > g_settings.maxRotation) return false;
    float x = inst.GetX(), y = inst.GetY();
    float c = std::cos(a * kPotentialDegToRad), s = std::sin(a * kPotentialDegToRad);
    float ahead = step * g_settings.lookAhead;
    if (!inst.IsFree(x + c * ahead, y - s * ahead, object, checkAll)) return false;
    float sx = x + c * step, sy = y - s * step;
    if (!inst.IsFree(sx, sy, object, checkAll)) return false;
    inst.SetDirection(a);
    inst.SetPosition(sx, sy);
    return true;
}

// Turns away from the goal direction by growing angles, alternating right and left.
void PotentialTurnAndStep(IMPAgent& inst, float xg, float yg, float step, int object, bool checkAll) {
    float g = MP_PointDirection(inst.GetX(), inst.GetY(), xg, yg);
    for (float r = 0; r < 180; r += g_settings.rotationStep) {
        if (MP_PotentialTryDirection(g - r, inst, step, object, checkAll)) return;
        if (MP_PotentialTryDirection(g + r, inst, step, object, checkAll)) return;
    }
    if (g_settings.turnOnSpot) inst.SetDirection(inst.GetDirection() + g_settings.maxRotation);
}

struct SavedPlace {
    IMPAgent& inst;
    float x, y, dir;
    explicit SavedPlace(IMPAgent& i) : inst(i), x(i.GetX()), y(i.GetY()), dir(i.GetDirection()) {}
    ~SavedPlace() {
        inst.SetDirection(dir);
        inst.SetPosition(x, y);
    }
};

// A walk between points that are not both finite never reaches its goal, and would never end: a
// step lands on a point that is not a number (which compares unequal to itself, so the walk never
// sees that it stopped moving) or runs off along an endless line.
bool Walkable(const IMPAgent& inst, float xg, float yg) {
    return std::isfinite(inst.GetX()) && std::isfinite(inst.GetY()) && std::isfinite(xg) && std::isfinite(yg);
}

void StartPath(CPath* path, float x, float y) {
    path->ClearPoints();
    path->SetKind(0);
    path->SetClosed(false);
    path->AddPoint(x, y, 100);
}

}  // namespace

float MP_PointDirection(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 270.0f : dy < 0 ? 90.0f : 0.0f;
    float a = std::atan2(dy, dx) / kPotentialDegToRad;
    return a <= 0 ? -a : 360.0f - a;
}

bool MP_LinearStep(IMPAgent& inst, float xg, float yg, float stepSize, int object, bool checkAll) {
    return LinearStepOnce(inst, xg, yg, stepSize, object, checkAll);
}

namespace {

// The walk's steps from (x, y) as LinearStepOnce takes them while each target is free, at most
// `most`: the prediction stops before a step that reaches the goal's reach, or that would not move,
// and after one that lands on the goal (the walk decides those itself). The count predicted.
int32_t PredictSteps(float x, float y, float xg, float yg, float step, int32_t most, std::vector<float>& out) {
    out.clear();
    int32_t n = 0;
    while (n < most && !(x == xg && y == yg)) {
        float tx, ty;
        if (LinearTarget(x, y, xg, yg, step, tx, ty)) break;
        if (tx == x && ty == y) break;
        out.push_back(tx);
        out.push_back(ty);
        x = tx, y = ty;
        ++n;
    }
    return n;
}

// Steps predicted and cleared by one question at most, and the fewest worth a question.
constexpr int32_t kClearRunMost = 4096;
constexpr int32_t kClearRunFirst = 16;

}  // namespace

// Walks straight at the goal until it is reached or a step is blocked; the walk goes into the path.
// A tiny step makes a walk of millions of steps, each a place test: where the agent can tell that
// nothing lies within reach of a run of the coming steps, the run is taken whole (its points, then
// the move to its last one, with the direction its last step gives), without a test per step. A
// run that is not clear leaves the next steps to their own tests for as many steps before asking
// again; a clear one lets the next run be twice as long.
bool MP_LinearPath(IMPAgent& inst, CPath* path, float xg, float yg, float stepSize, int object, bool checkAll) {
    if (!path || !(stepSize > 0) || !Walkable(inst, xg, yg)) return false;
    SavedPlace saved(inst);
    StartPath(path, inst.GetX(), inst.GetY());
    std::vector<float> run;
    int32_t runLength = kClearRunFirst, plainSteps = 0;
    for (;;) {
        float x = inst.GetX(), y = inst.GetY();
        if (x == xg && y == yg) {
            path->AddPoint(xg, yg, 100);
            return true;
        }
        const int32_t room = kMPMaxWalkPoints - path->GetCount();
        if (room <= 0) return false;
        if (plainSteps > 0) {
            --plainSteps;
        } else if (const int32_t n = PredictSteps(x, y, xg, yg, stepSize, std::min(runLength, room), run); n >= kClearRunFirst) {
            const float lastX = run[size_t(2 * n - 2)], lastY = run[size_t(2 * n - 1)];
            if (inst.FreeThroughout(x, y, lastX, lastY, object, checkAll)) {
                for (int32_t i = 0; i < n; ++i) path->AddPoint(run[size_t(2 * i)], run[size_t(2 * i + 1)], 100);
                const float fromX = n > 1 ? run[size_t(2 * n - 4)] : x, fromY = n > 1 ? run[size_t(2 * n - 3)] : y;
                inst.SetDirection(MP_PointDirection(fromX, fromY, lastX, lastY));
                inst.SetPosition(lastX, lastY);
                runLength = std::min(2 * runLength, kClearRunMost);
                continue;
            }
            runLength = kClearRunFirst;
            plainSteps = n - 1;
        }
        bool within = LinearStepOnce(inst, xg, yg, stepSize, object, checkAll);
        if (within) {
            path->AddPoint(xg, yg, 100);
            return true;
        }
        if (inst.GetX() == x && inst.GetY() == y) return false;
        path->AddPoint(inst.GetX(), inst.GetY(), 100);
    }
}

bool MP_PotentialStep(IMPAgent& inst, float xg, float yg, float stepSize, int object, bool checkAll) {
    float x = inst.GetX(), y = inst.GetY();
    if (x == xg && y == yg) return true;
    float dx = xg - x, dy = yg - y;
    if (std::sqrt(dx * dx + dy * dy) <= stepSize) {
        if (inst.IsFree(xg, yg, object, checkAll)) MoveTo(inst, xg, yg);
        return true;
    }
    PotentialTurnAndStep(inst, xg, yg, stepSize, object, checkAll);
    return false;
}

// Simulates potential steps into the path. The walk fails once the path is longer than the
// straight distance times `factor`, or after more than 100 steps in a row that did not lengthen it.
bool MP_PotentialPath(IMPAgent& inst, CPath* path, float xg, float yg, float stepSize, float factor, int object,
                      bool checkAll) {
    if (!path || !(factor >= 1) || !(stepSize > 0) || !Walkable(inst, xg, yg)) return false;
    SavedPlace saved(inst);
    float dx0 = xg - inst.GetX(), dy0 = yg - inst.GetY();
    float limit = std::sqrt(dx0 * dx0 + dy0 * dy0) * factor;
    StartPath(path, inst.GetX(), inst.GetY());
    int stalled = 0;
    for (;;) {
        float x = inst.GetX(), y = inst.GetY();
        if (x == xg && y == yg) {
            path->AddPoint(xg, yg, 100);
            return true;
        }
        float dx = xg - x, dy = yg - y;
        if (std::sqrt(dx * dx + dy * dy) <= stepSize) {
            if (inst.IsFree(xg, yg, object, checkAll)) MoveTo(inst, xg, yg);
            path->AddPoint(xg, yg, 100);
            return true;
        }
        if (path->GetCount() >= kMPMaxWalkPoints) return false;
        float before = path->GetLength();
        PotentialTurnAndStep(inst, xg, yg, stepSize, object, checkAll);
        path->AddPoint(inst.GetX(), inst.GetY(), 100);
        float after = path->GetLength();
        if (after > limit) return false;
        if (after == before) {
            if (++stalled > 100) return false;
        } else {
            stalled = 0;
        }
    }
}

void MP_PotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool turnOnSpot) {
    g_settings.maxRotation = !(maxRotation >= 1) ? 1 : maxRotation;
    g_settings.rotationStep = !(rotationStep >= 1) ? 1 : rotationStep;
    g_settings.lookAhead = !(lookAhead >= 1) ? 1 : lookAhead;
    g_settings.turnOnSpot = turnOnSpot;
}

const MPPotentialSettings& MP_GetPotentialSettings() { return g_settings; }
void MP_ResetPotentialSettings() { g_settings = MPPotentialSettings(); }
