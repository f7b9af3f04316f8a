// Paths: polylines or smooth curves through control points, each with a speed factor, along which
// instances move and which scripts build, edit, query and draw.
//
// A path keeps its control points and a computed point list (the polyline actually followed) with
// the cumulative distance of every point; the list is recomputed after every change, and positions
// at a fraction of the length are interpolated from it. Paths come from the PATH chunk of the data
// file and from the path built-ins; they live in the path table, whose slot is the path's index.
// All operations run on the main thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct CChunk;

struct CPathPoint {
    float x = 0, y = 0, speed = 0;
};

struct CPathComputedPoint {
    float x = 0, y = 0, speed = 0, distance = 0;
};

class CPath {
public:
    // The deepest subdivision a smooth path computes. Scripts cannot set more; a data file may hold
    // any value, which is stored as it is but never followed deeper than this (a negative or huge
    // depth would otherwise never end or exhaust memory).
    static constexpr int kMaxPrecision = 8;

    // Fills the path from one PATH entry at file offset `entry` (kind, closed, precision, points).
    // False, leaving the path empty, when the entry does not lie wholly inside the data file.
    bool LoadFromChunk(uint32_t entry);
    void Assign(const CPath& source);
    void Append(const CPath* other);
    int AddPoint(float x, float y, float speed);
    void InsertPoint(int n, float x, float y, float speed);
    void ChangePoint(int n, float x, float y, float speed);
    void DeletePoint(int n);
    void ClearPoints();
    void SetClosed(bool closed);
    void SetKind(int kind);
    void SetPrecision(int precision);
    void Shift(float dx, float dy);
    void Reverse();
    void Flip();
    void Mirror();
    void Rotate(float degrees);
    void Rescale(float xs, float ys);
    void GetCentre(float* cx, float* cy) const;
    // The point at fraction t (0..1) of the length: x, y and speed.
    void GetPosition(float t, float* x, float* y, float* speed) const;
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;

    bool GetClosed() const { return m_closed; }
    int GetKind() const { return m_kind; }
    int GetPrecision() const { return m_precision; }
    int GetCount() const { return (int)m_points.size(); }
    float GetLength() const { return m_length; }
    // The control point n, or an all-zero point outside 0..count-1.
    const CPathPoint& GetPoint(int n) const;
    int GetComputedCount() const { return (int)m_computed.size(); }
    const CPathComputedPoint& GetComputedPoint(int n) const { return m_computed[(size_t)n]; }

    // Rebuilds the computed points and the length from the control points.
    void Recompute();

private:
    void ComputeStraight();
    void ComputeSmooth();
    void Subdivide(int depth, CPathPoint s, CPathPoint c, CPathPoint e);
    void ComputeLength();
    template <typename F> void TransformAboutCentre(F f);

    std::vector<CPathPoint> m_points;
    std::vector<CPathComputedPoint> m_computed;
    int m_kind = 0;
    bool m_closed = true;
    int m_precision = 4;
    float m_length = 0;
};

// ---- The path table ----

void Path_Init();
// The PATH chunk loader: count N, then N entry offsets (0 for an absent path).
bool Path_Load(const CChunk& chunk);
void Path_FreeAll();
int Path_Add();
int Path_Duplicate(int index);
bool Path_Assign(int target, int source);
bool Path_Delete(int index);
CPath* Path_GetByIndex(int index);
bool Path_Exists(int index);
int Path_GetCount();
int Path_GetCapacity();
int Path_GetLiveCount();
const char* Path_GetName(int index);
int Path_FindByName(const char* name);
void Path_GetIds(std::vector<int32_t>& ids);
