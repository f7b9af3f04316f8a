// The loadout view of the planning screen: the two character banners (day and night form), the back
// button each one drops into the view while it is open, and the icon rows it draws under the
// portrait (weapons, items, modifiers) with their place in the screen's focus chain.
//
// The geometry and the navigation of the rows are pure functions of the number of icons and the
// index (tested as tables); the row routine (IconRow.cpp) runs any row from a description of its
// names, shapes and tables.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/Contract.h"

namespace game {

// ---- Focus ids of the planning screen that the loadout view uses ----
namespace loadout_ids {
constexpr int64_t kNone = 0, kDayBanner = 1, kDayBannerOpen = 2, kDayBack = 3, kNightBanner = 4, kNightBannerOpen = 5,
                  kNightBack = 6, kDayWeapons = 7, kDayItems = 8, kDayModifiers = 9, kNightWeapons = 10, kNightItems = 11,
                  kNightModifiers = 12, kHand = 13, kOffer = 15, kAccept = 17, kReroll = 18, kBan = 19, kNightSlot = 22,
                  kSpecialSlot = 23, kReturn = 29;
}

// A focus id as the screen stores it (a 64-bit integer).
RValue Loadout_Id(int64_t id);

// ---- Row geometry ----
// One icon's place: offsets from the banner's origin and the scale.
struct IconPlace {
    double x, y, k;
};
enum class RowShape { Single, Parity, Capped, Alternating };
// A layout class: its shape, centre line X, first row Y, spacing d, row step R, scale k and, for
// the capped and alternating shapes, the per-row count H.
struct RowClass {
    RowShape shape;
    double X, Y, d, R, k;
    int H;
};
// The n places of a layout class.
std::vector<IconPlace> Loadout_Layout(const RowClass& c, int n);
// The weapons row's layout class for n weapons, open (big) or closed banner.
RowClass Loadout_WeaponClass(int n, bool big);
// The modifiers row's layout class; its places lie `Loadout_ModifierDrop` further down.
RowClass Loadout_ModifierClass(int n, bool big);
double Loadout_ModifierDrop(bool big);
// The n places of each row, open (big) or closed banner. The items row has shapes of its own: one
// or two rows each centred on its own count, or full rows of 9 (open) or 10 (closed).
std::vector<IconPlace> Loadout_WeaponPlaces(int n, bool big);
std::vector<IconPlace> Loadout_ItemPlaces(int n, bool big);
std::vector<IconPlace> Loadout_ModifierPlaces(int n, bool big);

// ---- Row navigation (open banner only) ----
// A move's result: an index, or one of the two hand-offs.
constexpr int kToBack = -2, kToForward = -3;
// Up and down from index i of a row of n icons (an index the table does not list stays put);
// whether i starts a row of the open layout (left from there hands off back).
int Loadout_WeaponUp(int n, int i);
int Loadout_WeaponDown(int n, int i);
bool Loadout_WeaponRowStart(int n, int i);
// The items row's tables; no selection (-1) counts as an index there.
int Loadout_ItemUp(int n, int i);
int Loadout_ItemDown(int n, int i);
bool Loadout_ItemRowStart(int n, int i);
// The modifiers row's tables.
int Loadout_ModifierUp(int n, int i);
int Loadout_ModifierDown(int n, int i);
bool Loadout_ModifierRowStart(int n, int i);

// ---- Banner ----
struct LoadoutPoint {
    double x, y;
};
// The camera as the banner reads it: centre and half view.
struct LoadoutView {
    double camX, camY, halfW, halfH;
};
LoadoutPoint Loadout_BannerClosed(bool day, const LoadoutView& v);
LoadoutPoint Loadout_BannerOpen(const LoadoutView& v);
// The portrait's offset from the banner's origin and its size factor for the banner's frame.
struct PortraitPlace {
    double dx, dy, factor;
};
PortraitPlace Loadout_Portrait(double imageIndex);

// ---- Counters ----
// The top-left of the counters' panels: 1310 left of the view's right edge but never right of
// 2000, and never above 380.
LoadoutPoint Loadout_CountersAnchor(const LoadoutView& v);

// ---- The row routine ----
// What distinguishes one icon row from another; the routine does the rest (IconRow.cpp). The
// variables are the row's own (`array_armas_inst`, ...); `draw` draws one icon's picture and text
// over its frame (the frame is the routine's).
using RowHandOff = void (*)(CInstance* self, CInstance* other);
struct IconRowSpec {
    const OwnVariable& things;     // the equipped things
    const OwnVariable& finals;     // target triple per icon
    const OwnVariable& current;    // current triple per icon
    const OwnVariable& selected;   // selected index, -1 for none
    std::vector<IconPlace> (*places)(int n, bool big);
    int (*up)(int n, int i);
    int (*down)(int n, int i);
    bool (*rowStart)(int n, int i);
    // The neighbours up (and previous) and down (and next), and where left from a row start goes.
    RowHandOff handBack, handForward, leftOut;
    // The highlight kinds that outline a frame (classes_em_destaque_check on `thingClass`; 0 for
    // none), the popup kind (popup_info_equipados, with `contentId`) and the outline widths.
    int highlightKinds[2];
    int popupKind;
    double outlineLow, outlineHigh;
    const OwnVariable& thingClass;
    const OwnVariable& contentId;
    void (*draw)(CInstance* self, CInstance* other, const RValue& thing, double x, double y, double s);
    // Places made at creation (the arrays grow on demand past them).
    int initialPlaces = 40;
    // The hover's hit area: a rectangle 100 x 80 at scale 1 instead of a circle of radius 63.
    bool rectangleHit = false;
    // An empty row holding the focus passes it on in the direction held, pressed or released.
    bool passThrough = false;
    // Whether previous marks the step's input as used.
    bool previousClaims = true;
    // The frame's subimage for a thing (null: 0).
    int (*frame)(const RValue& thing) = nullptr;
    // Rebuilds `things` (null: the row shows the loadout's own array); run at the start of every Draw.
    void (*refresh)(CInstance* self, CInstance* other) = nullptr;
};
// The row's Step and Draw (the banner performs the Draw inside its own).
void IconRow_Step(CInstance* self, CInstance* other, const IconRowSpec& row);
void IconRow_Draw(CInstance* self, CInstance* other, const IconRowSpec& row);
// Both position arrays of a new row: `initialPlaces` entries [280, 150, 1] (the icons come out of
// there).
void IconRow_InitPlaces(CInstance* self, const IconRowSpec& row);

}  // namespace game
