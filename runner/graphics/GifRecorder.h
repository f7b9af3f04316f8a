// GIF recording: animated GIF files made from rgba8 surfaces, frame by frame (gif_open,
// gif_add_surface, gif_save, gif_save_buffer). giflib encodes; this module picks the colour
// tables, turns pixels into palette indices and lays out the frames' extension blocks.
//
// A recording's id is its index in one runner-wide table (free slots reused, the table doubling
// when full). Its global colour table is a fixed palette (8 reds x 8 greens x 4 blues); a frame
// uses that palette (quantisation 0) or a palette of its own made by the NeuQuant quantiser. Every
// frame loops forever (the NETSCAPE2.0 block) and carries its delay in hundredths of a second.
//
// Canvases are 1 to 65535 pixels a side (the GIF screen fields are 16-bit) and at most
// kGifMaxPixels pixels in all, since every frame keeps a byte per pixel and the quantiser a word.
//
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int64_t kGifMaxPixels = int64_t(1) << 24;
// The quantiser needs more pixels than this (its prime step).
constexpr int64_t kGifMinQuantisedPixels = 503;

// The surfaces frames are read from. The surface module installs its own; until it does no surface
// exists, so gif_add_surface answers -1 as it does for a surface that is missing.
struct GifSurfaceSource {
    bool (*exists)(int32_t surface) = nullptr;
    // The texture's format name; frames are taken only from "surface_rgba8unorm".
    const char* (*formatName)(int32_t surface) = nullptr;
    bool (*size)(int32_t surface, int32_t* width, int32_t* height) = nullptr;
    // width x height pixels, top row first, red in bits 0-7, green 8-15, blue 16-23.
    bool (*read)(int32_t surface, uint32_t* pixels, size_t count) = nullptr;
};
// Installs the source (copied); null removes it.
void Gif_SetSurfaceSource(const GifSurfaceSource* source);

// The fixed palette's index of a colour: (R >> 5) * 32 + (G >> 5) * 4 + (B >> 6).
inline int32_t Gif_FixedIndex(uint32_t r, uint32_t g, uint32_t b)
{
    return int32_t((r >> 5) * 32 + (g >> 5) * 4 + (b >> 6));
}

// A new recording of the canvas size: its id, or -1 (with a console line for a size out of range).
// background is a colour 0xBBGGRR, or negative for index 0.
int32_t Gif_Open(int32_t width, int32_t height, int64_t background);
// Whether the id names an open recording.
bool Gif_IsOpen(int32_t id);
// Adds a frame from an explicit pixel block (the surface path reads one first): the canvas pixel
// (x, y) takes pixel (xOffset + x, yOffset + y) of the width x height block when inside it.
// sampleFactor 0 uses the fixed palette. False for a closed id. A quantised frame of a canvas under
// kGifMinQuantisedPixels raises "Gif too small" and adds nothing.
bool Gif_AddFrame(int32_t id, const uint32_t* pixels, int32_t width, int32_t height, int32_t delay, int32_t xOffset,
                  int32_t yOffset, int32_t sampleFactor);
// gif_add_surface: -1 for a closed id or a missing surface, -1 with a console line for a surface
// that is not rgba8, 0 otherwise (also when the read-back failed and no frame was added).
int32_t Gif_AddSurface(int32_t id, int32_t surface, int32_t delay, int32_t xOffset, int32_t yOffset,
                       int32_t quantisation);
// Writes the whole file into the recording's buffer and frees the slot: the buffer index, or -1
// for a closed id.
int32_t Gif_Finish(int32_t id);
// Frees every recording without writing it (shutdown, tests).
void Gif_FreeAll();
