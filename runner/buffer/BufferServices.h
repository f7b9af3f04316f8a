// What buffers need of the graphics side: surface pixels and script vertex buffers. The surface and
// vertex-buffer modules install these when they start; until then no surface or vertex buffer
// exists, so the buffer built-ins that name one report it missing and the surface transforms do
// nothing.
#pragma once
#include <cstddef>
#include <cstdint>

struct BufferSurfaceServices {
    // Whether the surface id names a live surface.
    bool (*exists)(int32_t surface) = nullptr;
    // Size and bytes per pixel of the colour texture (false when it has no device texture), and of
    // the depth texture (false when there is none or the device cannot read depth).
    bool (*colourFormat)(int32_t surface, int32_t* width, int32_t* height, int32_t* bytesPerPixel) = nullptr;
    bool (*depthFormat)(int32_t surface, int32_t* width, int32_t* height, int32_t* bytesPerPixel) = nullptr;
    // Reads the whole texture as tightly packed rows, top row first, into `out` (width x height x
    // bytes per pixel bytes); the device flushes pending drawing first.
    bool (*readColour)(int32_t surface, uint8_t* out, size_t length) = nullptr;
    bool (*readDepth)(int32_t surface, uint8_t* out, size_t length) = nullptr;
    // Uploads tightly packed rows into the whole texture.
    bool (*writeColour)(int32_t surface, const uint8_t* bytes, size_t length) = nullptr;
    bool (*writeDepth)(int32_t surface, const uint8_t* bytes, size_t length) = nullptr;
};
// Installs the services (copied); null removes them.
void Buffer_SetSurfaceServices(const BufferSurfaceServices* services);
const BufferSurfaceServices& Buffer_GetSurfaceServices();
bool Buffer_SurfaceExists(int32_t surface);

// A script vertex buffer as the buffer built-ins read it.
struct BufferVertexSource {
    bool frozen = false;
    uint32_t vertexCount = 0;
    uint32_t format = 0;            // format id (0: none set)
    const uint8_t* bytes = nullptr; // vertexCount x the format's vertex size bytes
};
struct BufferVertexServices {
    // Fills *out for a live vertex buffer; false when the index names none.
    bool (*get)(int32_t vertexBuffer, BufferVertexSource* out) = nullptr;
    // The vertex size of a format id, 0 for an unknown format.
    uint32_t (*vertexSize)(uint32_t format) = nullptr;
};
void Buffer_SetVertexServices(const BufferVertexServices* services);
const BufferVertexServices& Buffer_GetVertexServices();
