// The surface built-ins: creating, freeing, resizing and querying surfaces, binding them as drawing
// targets, copying between them, reading texels back, saving them as PNG files and the
// draw_surface family. The surface table, the target stack and the GPU work are
// runner/graphics/Surface.h's; these add the argument handling, the checks and their messages, the
// results and the debugger log lines.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"
#include "runner/variable/Variable_Instance.h"  // kRefTagSurface, the surface reference type tag

KZ_BUILTIN(F_SurfaceCreate);
KZ_BUILTIN(F_SurfaceCreateExt);
KZ_BUILTIN(F_SurfaceFree);
KZ_BUILTIN(F_SurfaceExists);
KZ_BUILTIN(F_SurfaceResize);
KZ_BUILTIN(F_SurfaceGetWidth);
KZ_BUILTIN(F_SurfaceGetHeight);
KZ_BUILTIN(F_SurfaceGetFormat);
KZ_BUILTIN(F_SurfaceFormatIsSupported);
KZ_BUILTIN(F_SurfaceDepthDisable);
KZ_BUILTIN(F_SurfaceGetDepthDisable);
KZ_BUILTIN(F_SurfaceHasDepth);
KZ_BUILTIN(F_SurfaceGetTexture);
KZ_BUILTIN(F_SurfaceGetTextureDepth);
KZ_BUILTIN(F_SurfaceSetTarget);
KZ_BUILTIN(F_SurfaceSetTargetExt);
KZ_BUILTIN(F_SurfaceResetTarget);
KZ_BUILTIN(F_SurfaceGetTarget);
KZ_BUILTIN(F_SurfaceGetTargetDepth);
KZ_BUILTIN(F_SurfaceGetTargetExt);
KZ_BUILTIN(F_SurfaceCopy);
KZ_BUILTIN(F_SurfaceCopyPart);
KZ_BUILTIN(F_SurfaceGetPixel);
KZ_BUILTIN(F_SurfaceGetPixelExt);
KZ_BUILTIN(F_SurfaceSave);
KZ_BUILTIN(F_SurfaceSavePart);
KZ_BUILTIN(F_DrawSurface);
KZ_BUILTIN(F_DrawSurfaceExt);
KZ_BUILTIN(F_DrawSurfaceGeneral);
KZ_BUILTIN(F_DrawSurfacePart);
KZ_BUILTIN(F_DrawSurfacePartExt);
KZ_BUILTIN(F_DrawSurfaceStretched);
KZ_BUILTIN(F_DrawSurfaceStretchedExt);
KZ_BUILTIN(F_DrawSurfaceTiled);
KZ_BUILTIN(F_DrawSurfaceTiledExt);

// surface_set_target for compiled code: depth surface -1 means the surface itself.
bool Builtin_SurfaceSetTarget(int32_t surface, int32_t depthSurface);

