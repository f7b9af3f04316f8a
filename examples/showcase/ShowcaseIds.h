// The showcase's asset numbering and its list of compiled event units, shared by the asset
// generator (which writes the game description in this order) and the units themselves (which are
// linked in the same order). A code entry of the data file runs the unit at its own position, so the
// two lists must never drift apart: both are made from SHOWCASE_UNITS below.
#pragma once

namespace showcase {

// Objects, in the order of the description.
enum Object { kObjGame = 0, kObjPlayer = 1, kObjEnemy = 2, kObjShot = 3, kObjWall = 4, kObjectCount = 5 };
// Sprites.
enum Sprite { kSprShip = 0, kSprEnemy = 1, kSprShot = 2, kSprWall = 3, kSprTiles = 4, kSprFont = 5, kSpriteCount = 6 };
// Sounds.
enum Sound { kSndShoot = 0, kSndHit = 1, kSndLose = 2, kMusLoop = 3 };

// The room: larger than the view, which follows the player.
constexpr int kRoomWidth = 1600, kRoomHeight = 1216;
constexpr int kViewWidth = 640, kViewHeight = 360;
constexpr int kWindowWidth = 1280, kWindowHeight = 720;
constexpr int kTile = 32;
constexpr int kGameSpeed = 60;

// The font's glyph sheet: printable characters from space to 'Z', one frame each.
constexpr char kFirstGlyph = ' ', kLastGlyph = 'Z';
constexpr int kGlyphWidth = 12, kGlyphHeight = 16;

}  // namespace showcase

// U(object, object number, event name, event type number, subtype, unit function)
// Units of one object stay together and objects come in their numbering order.
#define SHOWCASE_UNITS(U)                                        \
    U(obj_game, 0, Create, 0, 0, Game_Create)                    \
    U(obj_game, 0, Step, 3, 0, Game_Step)                        \
    U(obj_game, 0, Draw, 8, 64, Game_DrawGui)                    \
    U(obj_game, 0, CleanUp, 12, 0, Game_CleanUp)                 \
    U(obj_player, 1, Create, 0, 0, Player_Create)                \
    U(obj_player, 1, Step, 3, 0, Player_Step)                    \
    U(obj_player, 1, Collision, 4, 2, Player_HitEnemy)           \
    U(obj_player, 1, Draw, 8, 0, Player_Draw)                    \
    U(obj_enemy, 2, Create, 0, 0, Enemy_Create)                  \
    U(obj_enemy, 2, Step, 3, 0, Enemy_Step)                      \
    U(obj_shot, 3, Create, 0, 0, Shot_Create)                    \
    U(obj_shot, 3, Step, 3, 0, Shot_Step)                        \
    U(obj_shot, 3, Collision, 4, 2, Shot_HitEnemy)
