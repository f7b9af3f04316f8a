// The rooms of the stand-in data file: their layers, what stands on them and the instances placed
// in them, by room name (game/core/GameIds.h numbers the rooms). A game area that needs an instance
// placed, a layer or a layer effect adds it here. The placed instances of a room are created in the
// order they are listed, layer by layer; an instance with creation code names its unit number in
// the room, and the numbers of a room run 0, 1, 2, ... in that order (the generator checks them
// against KZ_GAME_UNITS).
#pragma once
#include <cstdint>
#include <vector>

namespace standin {

struct PlacedInstance {
    const char* object;
    int32_t x = 0, y = 0;
    int32_t unit = -1;  // the instance's creation code unit in its room, -1 for none
};

// A sprite standing on an asset layer.
struct LayerSprite {
    const char* sprite;
    int32_t x = 0, y = 0;
    double scale = 1;
    double angle = 0;
};

// A filter on a layer: the effect's name and its parameters' values, one entry per element (a
// vector parameter repeats its name).
struct LayerFilter {
    const char* effect = nullptr;
    std::vector<std::pair<const char*, double>> parameters;
};

struct RoomLayer {
    const char* name = nullptr;
    const char* type = nullptr;  // "instances", "assets", "background" or "effect"
    int32_t depth = 0;
    std::vector<PlacedInstance> instances;
    std::vector<LayerSprite> sprites;
    const char* background = nullptr;  // a background layer's sprite, stretched over the room
    uint32_t colour = 0x000000;        // a background layer's colour (0xBBGGRR) without a sprite
    LayerFilter filter;
};

struct RoomLayout {
    const char* room;
    std::vector<RoomLayer> layers;
    int32_t viewWidth = 0, viewHeight = 0;  // the room's view when it differs from the game's (0: the game's)
};

// Every room that holds more than a backdrop; the other rooms of the list get one dark background.
const std::vector<RoomLayout>& Rooms_Layouts();

}  // namespace standin
