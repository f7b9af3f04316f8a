// Speaker layouts and the panning table.
//
// Channel names (the values of the speaker order, and the column of a panning entry): 0 front
// left, 1 front right, 2 front centre, 3 low-frequency, 4 back left, 5 back right, 6 back centre,
// 7 side left, 8 side right. The panning table is indexed by channel name, so it stays valid when
// slot 1 rewrites the panning order into the device's output order.
#include <cmath>
#include <cstring>

#include "runner/kzal/openal/ALCdevice.h"
#include "runner/kzal/openal/KZOpenAL.h"

namespace {

enum { FL = 0, FR = 1, FC = 2, LFE = 3, BL = 4, BR = 5, BC = 6, SL = 7, SR = 8 };

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

struct Speaker {
    int channel;
    float degrees;
};
struct Layout {
    int speakerCount;
    int panned;  // the low-frequency channel, always last, is never panned
    Speaker speakers[9];
    int outputOrder[9];  // -1 ends; empty = order unchanged
};

// The speaker group of a format, or null for rear and unknown codes (layout left as constructed).
const Layout* LayoutFor(uint32_t format)
{
    static const Layout kMono = {1, 1, {{FC, 0}}, {-1}};
    static const Layout kStereo = {2, 2, {{FL, -90}, {FR, 90}}, {-1}};
    static const Layout kQuad = {4, 4, {{BL, -135}, {FL, -45}, {FR, 45}, {BR, 135}}, {FL, FR, BL, BR, -1}};
    static const Layout k51 = {6, 5, {{BL, -110}, {FL, -30}, {FC, 0}, {FR, 30}, {BR, 110}, {LFE, 0}},
                               {FL, FR, FC, LFE, BL, BR, -1}};
    static const Layout k61 = {7, 6, {{SL, -90}, {FL, -30}, {FC, 0}, {FR, 30}, {SR, 90}, {BC, 180}, {LFE, 0}},
                               {FL, FR, FC, LFE, BC, SL, SR, -1}};
    static const Layout k71 = {8,
                               7,
                               {{BL, -150}, {SL, -90}, {FL, -30}, {FC, 0}, {FR, 30}, {SR, 90}, {BR, 150}, {LFE, 0}},
                               {FL, FR, FC, LFE, BL, BR, SL, SR, -1}};
    switch (format) {
        case 0x1100: case 0x1101: case 0x10010: return &kMono;
        case 0x1102: case 0x1103: case 0x10011: return &kStereo;
        case 0x1204: case 0x1205: case 0x1206: return &kQuad;
        case 0x120A: case 0x120B: case 0x120C: return &k51;
        case 0x120D: case 0x120E: case 0x120F: return &k61;
        case 0x1210: case 0x1211: case 0x1212: return &k71;
        default: return nullptr;
    }
}

// Direction of table entry k: 0 ahead, 128 right, 256 behind, 384 left (atan in double).
float DirectionAngle(int k)
{
    if (k < 128) return float(std::atan(double(k) / double(128 - k)));
    if (k < 256) return kHalfPi + float(std::atan(double(k - 128) / double(256 - k)));
    if (k < 384) return float(std::atan(double(k - 256) / double(384 - k))) - kPi;
    return float(std::atan(double(k - 384) / double(512 - k))) - kHalfPi;
}

}  // namespace

const char* GetConfigString(const char*, const char*, const char* defaultText) { return defaultText; }
int GetConfigInt(const char*, const char*, int defaultValue) { return defaultValue; }

void InitPanning(ALCdevice_struct* d)
{
    // The keys are looked up for form's sake: there is no configuration source, so the defaults
    // (no named layout, no stereo duplication, no mix scaling) always stand.
    (void)GetConfigString("", "layout", "");
    (void)GetConfigInt("", "stereodup", 0);
    (void)GetConfigInt("", "scalemix", 0);

    if (const Layout* L = LayoutFor(d->format)) {
        d->speakerCount = L->speakerCount;
        d->pannedSpeakers = L->panned;
        for (int i = 0; i < 9; ++i) {
            d->speakerOrder[i] = i < L->speakerCount ? L->speakers[i].channel : 0;
            d->speakerAngle[i] = i < L->speakerCount ? L->speakers[i].degrees * kPi / 180.0f : 0.0f;
        }
        const int n = L->panned;
        const int* order = d->speakerOrder;
        const float* angle = d->speakerAngle;
        for (int k = 0; k < 512; ++k) {
            float* g = d->panTable[k];
            for (int c = 0; c < 9; ++c) g[c] = 0.0f;
            if (n == 1) {
                g[order[0]] = 1.0f;
                continue;
            }
            float theta = DirectionAngle(k);
            bool found = false;
            for (int s = 0; s + 1 < n; ++s) {
                if (angle[s] <= theta && theta < angle[s + 1]) {
                    const float a = kHalfPi * (theta - angle[s]) / (angle[s + 1] - angle[s]);
                    g[order[s]] = std::cos(a);
                    g[order[s + 1]] = std::sin(a);
                    found = true;
                    break;
                }
            }
            if (!found) {
                const int s = n - 1;
                if (theta < angle[0]) theta += kTwoPi;
                const float a = kHalfPi * (theta - angle[s]) / (kTwoPi + angle[0] - angle[s]);
                g[order[s]] = std::cos(a);
                g[order[0]] = std::sin(a);
            }
        }
    } else {
        d->pannedSpeakers = 0;
        memset(d->panTable, 0, sizeof d->panTable);
    }
    d->SetOutputChannelOrder();
}

void SetOutputChannelOrder(ALCdevice_struct* d)
{
    const Layout* L = LayoutFor(d->format);
    if (!L) return;
    for (int i = 0; i < 9 && L->outputOrder[i] >= 0; ++i) d->speakerOrder[i] = L->outputOrder[i];
}
