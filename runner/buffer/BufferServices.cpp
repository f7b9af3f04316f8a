/*
 * Keeps one process-wide copy of each service table, so the struct passed in need not outlive the
 * call. Passing null puts back an empty table, after which no surface exists.
 */
#include "runner/buffer/BufferServices.h"

#include "runner/graphics/VertexFormat.h"

namespace {
BufferSurfaceServices s_surfaces;
BufferVertexServices s_vertices;
}  // namespace

void Buffer_SetSurfaceServices(const BufferSurfaceServices* services)
{
    s_surfaces = services ? *services : BufferSurfaceServices();
}
const BufferSurfaceServices& Buffer_GetSurfaceServices() { return s_surfaces; }
bool Buffer_SurfaceExists(int32_t surface) { return s_surfaces.exists && s_surfaces.exists(surface); }

void Buffer_SetVertexServices(const BufferVertexServices* services)
{
    s_vertices = services ? *services : BufferVertexServices();
    // Vertex sizes come from the landed vertex-format table unless the module gives its own.
    if (!s_vertices.vertexSize) s_vertices.vertexSize = VertexFormat_GetStride;
}
const BufferVertexServices& Buffer_GetVertexServices()
{
    // Repeated here because the setter may not have run yet, and the table starts without a
    // vertexSize.
    if (!s_vertices.vertexSize) s_vertices.vertexSize = VertexFormat_GetStride;
    return s_vertices;
}
