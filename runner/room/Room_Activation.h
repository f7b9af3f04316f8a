// Moving instances between a room's active and deactivated lists after activation changes, the
// activation commands that request those changes, and the per-step animation of the room's layers.
//
// Activation during an event pass only flips the instance's deactivated flag (and records it in
// the pending activation list); Room_ApplyActivation, run by the list update after every pass and
// when rooms change, then moves the instances between the lists, files them in or out of their
// objects' instance lists and moves their layer elements.
//
// Layers are not part of the room module: their storage and elements belong to the layer module,
// which installs g_RoomLayerHooks. Without it, rooms have no layers (nothing is animated, saved
// rooms write a layer count of 0).
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CRoom;
class CInstance;
class KZObjectBase;

// The room's layer elements, as the layer module exposes them for animation and saving.
struct RoomLayerBackground {
    bool visible = true;
    uint8_t flagByte1 = 0;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    float xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    float imageIndex = 0, imageSpeed = 1;
    int32_t speedType = 0;  // 1: frames per game frame; else frames per second
};
struct RoomLayerTilemap {
    int32_t tileSet = -1;
    std::string name;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float frame = 0;  // animation frame position
    std::vector<uint32_t> cells;
    uint32_t dataMask = 0xFFFFFFFF;
};
struct RoomLayerSprite {
    int32_t sprite = -1;
    float imageSpeed = 1;
    int32_t speedType = 0;
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1, x = 0, y = 0;
    float imageIndex = 0;
};
struct RoomLayerTile {
    bool visible = true;
    int32_t sprite = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float xscale = 1, yscale = 1, angle = 0;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
    int32_t xo = 0, yo = 0;
};
// An instance element (only its instance matters here).
struct RoomLayerInstance {
    CInstance* instance = nullptr;
};
struct RoomLayerElement {
    enum Kind { kBackground = 1, kInstance = 2, kSprite = 4, kTilemap = 5, kTile = 7, kOther = 0 };
    int kind = kOther;
    RoomLayerBackground background;
    RoomLayerTilemap tilemap;
    RoomLayerSprite sprite;
    RoomLayerTile tile;
    RoomLayerInstance inst;
};
struct RoomLayer {
    int32_t id = 0;
    std::string name;
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0, hspeed = 0, vspeed = 0;
    bool visible = true, dynamic = false;
    int32_t beginScript = -1, endScript = -1, effect = -1, shader = -1;
    std::vector<RoomLayerElement> elements;
};

struct RoomLayerHooks {
    // The room's layers in list order (null: the room has none).
    std::vector<RoomLayer>* (*layers)(CRoom* room);
    // Moves the instance's layer element to the layer's active (true) or inactive elements.
    void (*moveInstanceElement)(CRoom* room, CInstance* instance, bool active);
    // Tile set animation: frame count and frame length in microseconds; false when it does not exist.
    bool (*tileSet)(int32_t tileSet, int32_t* frames, int64_t* frameLengthUs);
};
extern RoomLayerHooks g_RoomLayerHooks;

// Moves instances between the active and deactivated lists (deactivated ones out of their
// objects' lists, reactivated ones back in).
void Room_ApplyActivation(CRoom* room);
// One step of layer animation at `fps` frames per second (the game speed).
void Room_AnimateLayers(CRoom* room, float fps);
// Number of animation frames of a sprite; 0 when it does not exist.
int32_t Sprite_GetFrameCount(int32_t sprite);
// One step of a background's or plain sprite element's image index: speed per frame (speed type 1)
// or per second, then one wrap by the frame count.
float Room_StepImageIndex(float index, float speed, int32_t speedType, float fps, int32_t frames);

// instance_activate_all, instance_activate_object, instance_deactivate_all (notme),
// instance_deactivate_object, and the region forms (inside or outside the rectangle).
void Command_ActivateAll();
void Command_ActivateObject(int32_t target);
void Command_DeactivateAll(KZObjectBase* self, bool notme);
void Command_DeactivateObject(int32_t target);
void Command_ActivateRegion(float left, float top, float width, float height, bool inside);
void Command_DeactivateRegion(KZObjectBase* self, float left, float top, float width, float height, bool inside,
                              bool notme);
