// The particle shape masks. Each shape is a coverage function over the square [-1, 1] x [-1, 1]
// (y down), sampled 4 x 4 times per pixel so edges are smooth.
#include "tools/builtinimages/ParticleShapes.h"

#include <algorithm>
#include <cmath>

namespace kztools {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Smooth(double e0, double e1, double x)
{
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// Value noise from an integer hash: repeatable, smooth between lattice points.
double Hash(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double Noise(double x, double y, int seed)
{
    const int xi = int(std::floor(x)), yi = int(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    const double c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Three octaves, 0 .. 1.
double Fractal(double x, double y, int seed)
{
    return (Noise(x, y, seed) * 4 + Noise(x * 2, y * 2, seed + 1) * 2 + Noise(x * 4, y * 4, seed + 2)) / 7.0;
}

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double t = Clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
    const double dx = px - (ax + t * vx), dy = py - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// Inside a five-pointed star of outer radius 0.95 and inner radius 0.4, one point up.
bool InStar(double x, double y)
{
    const double r = std::sqrt(x * x + y * y);
    if (r < 1e-9) return true;
    double a = std::atan2(x, -y);  // 0 at the top, clockwise
    const double sector = 2 * kPi / 5;
    a = std::fmod(a + 2 * kPi, sector);
    if (a > sector / 2) a = sector - a;
    // The edge from the point (angle 0, radius R) to the notch (angle sector / 2, radius r0).
    const double R = 0.95, r0 = 0.4;
    const double px = R, py = 0, qx = r0 * std::cos(sector / 2), qy = r0 * std::sin(sector / 2);
    const double ux = r * std::cos(a), uy = r * std::sin(a);
    // The side of the edge line the origin lies on.
    const double side = (qx - px) * (uy - py) - (qy - py) * (ux - px);
    const double origin = (qx - px) * (0 - py) - (qy - py) * (0 - px);
    return (side > 0) == (origin > 0);
}

// Coverage of one sample point (0 .. 1) for shape n.
double Sample(int n, double x, double y)
{
    const double r = std::sqrt(x * x + y * y);
    switch (n) {
    case 0:  // pixel: a small solid dot
        return (std::fabs(x) < 0.0625 && std::fabs(y) < 0.0625) ? 1.0 : 0.0;
    case 1:  // disk
        return r <= 0.97 ? 1.0 : 0.0;
    case 2:  // square
        return (std::fabs(x) <= 0.97 && std::fabs(y) <= 0.97) ? 1.0 : 0.0;
    case 3:  // line: a horizontal bar thinning to its ends
        return std::fabs(y) <= 0.07 * (1.0 - 0.5 * std::fabs(x)) && std::fabs(x) <= 0.97 ? 1.0 : 0.0;
    case 4:  // star
        return InStar(x, y) ? 1.0 : 0.0;
    case 5:  // circle: a thin outline
        return (r <= 0.97 && r >= 0.85) ? 1.0 : 0.0;
    case 6:  // ring: a soft band
        return std::exp(-std::pow((r - 0.72) / 0.12, 2.0));
    case 7:  // sphere: a lit ball fading to its rim
        return r <= 0.97 ? std::sqrt(Clamp01(1.0 - r * r)) : 0.0;
    case 8: {  // flare: a bright core with soft rays
        const double core = std::pow(Clamp01(1.0 - r), 2.0);
        const double rays = std::exp(-std::fabs(x) * 14.0) + std::exp(-std::fabs(y) * 14.0);
        return Clamp01(core + rays * Clamp01(1.0 - r) * 0.6);
    }
    case 9: {  // spark: a thin four-pointed star
        const double arm = std::max(Clamp01(1.0 - std::fabs(y) * 12.0 - std::fabs(x) * 0.9),
                                    Clamp01(1.0 - std::fabs(x) * 12.0 - std::fabs(y) * 0.9));
        return Clamp01(arm + std::pow(Clamp01(1.0 - r * 2.5), 2.0));
    }
    case 10: {  // explosion: a ragged blob
        const double edge = 0.55 + 0.4 * Fractal(x * 2.5 + 3, y * 2.5 + 3, 10);
        return Smooth(edge, edge - 0.25, r) * (0.75 + 0.25 * Fractal(x * 5, y * 5, 11));
    }
    case 11: {  // cloud: soft, lumpy
        const double edge = 0.6 + 0.35 * Fractal(x * 2 + 7, y * 2 + 7, 20);
        return Smooth(edge, edge - 0.45, r) * (0.6 + 0.4 * Fractal(x * 3, y * 3, 21));
    }
    case 12: {  // smoke: a faint, uneven puff
        const double body = Smooth(0.95, 0.1, r);
        return body * (0.35 + 0.65 * Fractal(x * 3 + 11, y * 3 + 11, 30));
    }
    case 13: {  // snow: six arms with side branches
        double d = 1e9;
        for (int k = 0; k < 6; ++k) {
            const double a = k * kPi / 3;
            const double ca = std::cos(a), sa = std::sin(a);
            d = std::min(d, SegmentDistance(x, y, 0, 0, 0.92 * ca, 0.92 * sa));
            for (double at : {0.45, 0.7}) {
                const double bx = at * ca, by = at * sa, len = 0.25 * (1.2 - at);
                for (double turn : {kPi / 3, -kPi / 3}) {
                    const double ta = a + turn;
                    d = std::min(d, SegmentDistance(x, y, bx, by, bx + len * std::cos(ta), by + len * std::sin(ta)));
                }
            }
        }
        return d <= 0.045 ? 1.0 : 0.0;
    }
    default:
        return 0.0;
    }
}

}  // namespace

bool ParticleShape_Draw(int n, uint8_t* alpha)
{
    if (n < 0 || n >= kParticleShapeCount) return false;
    constexpr int S = kParticleShapeSize;
    constexpr int kSub = 4;
    for (int py = 0; py < S; ++py) {
        for (int px = 0; px < S; ++px) {
            double sum = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double x = ((px + (sx + 0.5) / kSub) / S) * 2.0 - 1.0;
                    const double y = ((py + (sy + 0.5) / kSub) / S) * 2.0 - 1.0;
                    sum += Clamp01(Sample(n, x, y));
                }
            alpha[py * S + px] = uint8_t(std::lround(sum / (kSub * kSub) * 255.0));
        }
    }
    return true;
}

}  // namespace kztools
