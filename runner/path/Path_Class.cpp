// The path class: control points, the computed polyline and positions along it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/datafile/DataImage.h"
#include "runner/path/Path.h"

namespace {
const CPathPoint s_zeroPoint;

CPathPoint Mid(const CPathPoint& a, const CPathPoint& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.speed + b.speed) * 0.5f};
}

float Dist2(const CPathPoint& a, const CPathPoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The distance along the computed list at a point that follows `previous`: the one sum both the
// full length computation and the extension by one point make, so that the two agree bit for bit.
float DistanceAfter(const CPathComputedPoint& previous, float x, float y) {
    const float dx = x - previous.x, dy = y - previous.y;
    return previous.distance + sqrtf(dx * dx + dy * dy);
}

float F32At(const uint8_t* p) {
    uint32_t v = ReadLE32(p);
    float f;
    memcpy(&f, &v, 4);
    return f;
}
}  // namespace

bool CPath::LoadFromChunk(uint32_t entry) {
    ClearPoints();
    const uint8_t* head = DataImage_At(entry, 20);
    if (!head) return false;
    const int32_t kind = (int32_t)ReadLE32(head + 4);
    const uint32_t closed = ReadLE32(head + 8);
    const int32_t precision = (int32_t)ReadLE32(head + 12);
    const int32_t count = (int32_t)ReadLE32(head + 16);
    if (count < 0 || entry > 0xFFFFFFFFu - 20) return false;
    const uint8_t* points = DataImage_At(entry + 20, (uint64_t)count * 12);
    if (!points) return false;
    m_kind = kind == 1 ? 1 : 0;
    m_closed = closed != 0;
    m_precision = precision;
    m_points.resize((size_t)count);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = points + 12 * (size_t)i;
        m_points[(size_t)i] = {F32At(p), F32At(p + 4), F32At(p + 8)};
    }
    Recompute();
    return true;
}

void CPath::Assign(const CPath& source) {
    if (&source == this) return;
    m_kind = source.m_kind;
    m_closed = source.m_closed;
    m_precision = source.m_precision;
    m_points = source.m_points;
    m_points.shrink_to_fit();
    Recompute();
}

void CPath::Append(const CPath* other) {
    if (!other || other->m_points.empty()) return;
    if (other == this) {
        std::vector<CPathPoint> copy = m_points;
        m_points.insert(m_points.end(), copy.begin(), copy.end());
    } else {
        m_points.insert(m_points.end(), other->m_points.begin(), other->m_points.end());
    }
    Recompute();
}

// A straight open path follows its control points one for one, so the new point only extends the
// computed list and the length (the same sums, in the same order, as a full recompute): a walk that
// builds its path point by point (the planners) then costs time in proportion to its points, not
// to their square.
int CPath::AddPoint(float x, float y, float speed) {
    m_points.push_back({x, y, speed});
    if (m_kind == 1 || m_closed || m_computed.size() + 1 != m_points.size()) {
        Recompute();
        return (int)m_points.size() - 1;
    }
    const float total = m_computed.empty() ? 0 : DistanceAfter(m_computed.back(), x, y);
    m_computed.push_back({x, y, speed, total});
    m_length = total;
    return (int)m_points.size() - 1;
}

void CPath::InsertPoint(int n, float x, float y, float speed) {
    if (n < 0 || n > GetCount()) return;
    m_points.insert(m_points.begin() + n, CPathPoint{x, y, speed});
    Recompute();
}

void CPath::ChangePoint(int n, float x, float y, float speed) {
    if (n < 0 || n >= GetCount()) return;
    m_points[(size_t)n] = {x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int n) {
    if (n < 0 || n >= GetCount()) return;
    m_points.erase(m_points.begin() + n);
    Recompute();
}

void CPath::ClearPoints() {
    std::vector<CPathPoint>().swap(m_points);
    std::vector<CPathComputedPoint>().swap(m_computed);
    m_length = 0;
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    Recompute();
}

void CPath::SetKind(int kind) {
    m_kind = kind == 1 ? 1 : 0;
    Recompute();
}

void CPath::SetPrecision(int precision) {
    m_precision = std::clamp(precision, 0, kMaxPrecision);
    Recompute();
}

template <typename F>
void CPath::TransformAboutCentre(F f) {
    float cx, cy;
    GetCentre(&cx, &cy);
    for (CPathPoint& p : m_points) {
        float x = p.x - cx, y = p.y - cy;
        f(x, y);
        p.x = x + cx;
        p.y = y + cy;
    }
    Recompute();
}

void CPath::Shift(float dx, float dy) {
    for (CPathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    Recompute();
}

void CPath::Reverse() {
    if (m_points.size() < 2) return;
    std::reverse(m_points.begin(), m_points.end());
    Recompute();
}

void CPath::Flip() { TransformAboutCentre([](float&, float& y) { y = -y; }); }
void CPath::Mirror() { TransformAboutCentre([](float& x, float&) { x = -x; }); }

// The angle is taken in single precision (pi as the float 3.1415927), as the points are: a half
// turn therefore leaves the small sine of the float pi in the coordinates.
void CPath::Rotate(float degrees) {
    const float a = degrees * 3.1415927f / 180.0f;
    const float c = (float)cos((double)a), s = (float)sin((double)a);
    TransformAboutCentre([c, s](float& x, float& y) {
        const float nx = c * x + s * y;
        const float ny = c * y - s * x;
        x = nx;
        y = ny;
    });
}

void CPath::Rescale(float xs, float ys) {
    TransformAboutCentre([xs, ys](float& x, float& y) {
        x *= xs;
        y *= ys;
    });
}

void CPath::GetCentre(float* cx, float* cy) const {
    if (m_points.empty()) {
        *cx = *cy = 0;
        return;
    }
    float maxX = -1e8f, maxY = -1e8f, minX = 1e8f, minY = 1e8f;
    for (const CPathPoint& p : m_points) {
        maxX = std::max(maxX, p.x);
        minX = std::min(minX, p.x);
        maxY = std::max(maxY, p.y);
        minY = std::min(minY, p.y);
    }
    *cx = (maxX + minX) / 2;
    *cy = (maxY + minY) / 2;
}

// Positions come from the computed polyline by the distance along it. Degenerate paths (no points,
// one point, zero length) and t outside 0..1 (NaN counts as 0) give an end point, never a division
// by a zero span.
void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
    if (m_computed.empty()) {
        *x = 0;
        *y = 0;
        *speed = 100;
        return;
    }
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    const CPathComputedPoint* p = m_computed.data();
    const size_t n = m_computed.size();
    if (n == 1 || m_length == 0 || t <= 0) {
        *x = p[0].x;
        *y = p[0].y;
        *speed = p[0].speed;
        return;
    }
    if (t == 1) {
        *x = p[n - 1].x;
        *y = p[n - 1].y;
        *speed = p[n - 1].speed;
        return;
    }
    const float d = m_length * t;
    // The first span b whose end distance exceeds d (distances never decrease).
    size_t b = (size_t)(std::upper_bound(p + 1, p + n, d,
                                         [](float v, const CPathComputedPoint& q) { return v < q.distance; }) -
                        p);
    b = b >= n ? n - 2 : b - 1;
    const float f = d - p[b].distance;
    const float span = p[b + 1].distance - p[b].distance;
    if (span == 0 || !std::isfinite(span)) {
        *x = p[b].x;
        *y = p[b].y;
        *speed = p[b].speed;
        return;
    }
    const float k = f / span;
    *x = p[b].x + (p[b + 1].x - p[b].x) * k;
    *y = p[b].y + (p[b + 1].y - p[b].y) * k;
    *speed = p[b].speed + (p[b + 1].speed - p[b].speed) * k;
}

float CPath::GetX(float t) const {
    float x, y, s;
    GetPosition(t, &x, &y, &s);
    return x;
}
float CPath::GetY(float t) const {
    float x, y, s;
    GetPosition(t, &x, &y, &s);
    return y;
}
float CPath::GetSpeed(float t) const {
    float x, y, s;
    GetPosition(t, &x, &y, &s);
    return s;
}

void CPath::BuildDrawVertices(float x, float y, bool absolute, float depth, uint32_t colour,
                              std::vector<CPathDrawVertex>& out) const {
    float x0, y0, s;
    GetPosition(0, &x0, &y0, &s);
    const float ox = absolute ? x : x - x0;
    const float oy = absolute ? y : y - y0;
    // Ties round to even, as the current rounding mode does.
    const double steps = std::nearbyint((double)m_length * 0.25);
    if (!(steps >= 1) || steps > 1e7) return;  // nothing to draw (or a length no strip could show)
    const int n = (int)steps;
    const int count = m_closed ? n + 1 : n;
    const float step = 1.0f / (float)n;
    float t = 0;
    out.reserve(out.size() + (size_t)count);
    for (int i = 0; i < count; ++i) {
        float px, py, speed;
        GetPosition(t, &px, &py, &speed);
        out.push_back({px + ox, py + oy, depth, colour});
        t += step;
    }
}

const CPathPoint& CPath::GetPoint(int n) const {
    if (n < 0 || n >= GetCount()) return s_zeroPoint;
    return m_points[(size_t)n];
}

void CPath::Recompute() {
    if (m_kind == 1) ComputeSmooth();
    else ComputeStraight();
    ComputeLength();
}

void CPath::ComputeStraight() {
    m_computed.clear();
    m_computed.reserve(m_points.size() + 1);
    for (const CPathPoint& p : m_points) m_computed.push_back({p.x, p.y, p.speed, 0});
    if (m_closed && !m_points.empty()) m_computed.push_back(m_computed.front());
}

// Quadratic B-spline through the midpoints of the control polygon, by subdivision.
void CPath::ComputeSmooth() {
    m_computed.clear();
    const int n = GetCount();
    if (n == 0) return;
    const int depth = std::clamp(m_precision, 0, kMaxPrecision);
    auto P = [this, n](int i) -> const CPathPoint& { return m_points[(size_t)(i % n)]; };
    if (!m_closed) m_computed.push_back({P(0).x, P(0).y, P(0).speed, 0});
    const int last = m_closed ? n - 1 : n - 3;
    for (int i = 0; i <= last; ++i) Subdivide(depth, Mid(P(i), P(i + 1)), P(i + 1), Mid(P(i + 1), P(i + 2)));
    if (m_closed) {
        if (!m_computed.empty()) m_computed.push_back(m_computed.front());
    } else {
        m_computed.push_back({P(n - 1).x, P(n - 1).y, P(n - 1).speed, 0});
    }
}

// Appends the points of one quadratic piece (start s, control c, end e) in order along the curve,
// its end points excluded. Each step halves the piece, so depth bounds the work.
void CPath::Subdivide(int depth, CPathPoint s, CPathPoint c, CPathPoint e) {
    while (depth > 0) {
        const CPathPoint m = {(s.x + 2 * c.x + e.x) * 0.25f, (s.y + 2 * c.y + e.y) * 0.25f,
                              (s.speed + 2 * c.speed + e.speed) * 0.25f};
        if (Dist2(c, s) > 16) Subdivide(depth - 1, s, Mid(s, c), m);
        m_computed.push_back({m.x, m.y, m.speed, 0});
        if (!(Dist2(c, e) > 16)) return;
        s = m;
        c = Mid(c, e);
        --depth;
    }
}

void CPath::ComputeLength() {
    for (size_t i = 0; i < m_computed.size(); ++i)
        m_computed[i].distance = i > 0 ? DistanceAfter(m_computed[i - 1], m_computed[i].x, m_computed[i].y) : 0;
    m_length = m_computed.empty() ? 0 : m_computed.back().distance;
}
