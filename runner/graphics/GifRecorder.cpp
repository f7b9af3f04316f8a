// GIF recording (see GifRecorder.h).
#include "runner/graphics/GifRecorder.h"

#include <gif_lib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/graphics/NeuQuant.h"
#include "runner/run/Console.h"
#include "runner/value/Error.h"

namespace {

// Indexed by recording id, with null marking a free slot. The table grows but is never compacted,
// so an id keeps its meaning until its recording is closed.
std::vector<GifFileType*> s_recordings;
// With every callback null, as at the start, no surface exists.
GifSurfaceSource s_source;

// giflib's writer appends everything to the recording's buffer (its index is the user data).
int WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int length)
{
    IBuffer* b = Buffer_Get(int32_t(reinterpret_cast<intptr_t>(gif->UserData)));
    // Reports full success even when nothing was stored, because giflib treats a short count as a
    // write error and would stop encoding.
    if (!b || length <= 0) return length;
    b->WriteBytes(bytes, 1, length);
    return length;
}

// Each entry is the middle of the colours that Gif_FixedIndex sends to it, so the two must keep
// the same layout. Red step 5 covers 160 to 191 and gives 11 x 255 / 16 = 175; blue step 2 covers
// 128 to 191 and gives 5 x 255 / 8 = 159.
const GifColorType* FixedPalette()
{
    static GifColorType palette[256];
    // The static initialiser fills the table once, on the first call.
    static const bool made = [] {
        for (int r = 0; r < 8; ++r)
            for (int g = 0; g < 8; ++g)
                for (int b = 0; b < 4; ++b) {
                    GifColorType& c = palette[r * 32 + g * 4 + b];
                    c.Red = GifByteType((r * 2 + 1) * 255 / 16);
                    c.Green = GifByteType((g * 2 + 1) * 255 / 16);
                    c.Blue = GifByteType((b * 2 + 1) * 255 / 8);
                }
        return true;
    }();
    (void)made;
    return palette;
}

// Every id from outside is resolved here: a negative, too large or already closed one gives null.
GifFileType* Recording(int32_t id)
{
    return id >= 0 && id < int32_t(s_recordings.size()) ? s_recordings[size_t(id)] : nullptr;
}

// Gif_Open stored the buffer's index itself in the user data pointer, so nothing is dereferenced
// here.
int32_t BufferOf(GifFileType* gif) { return int32_t(reinterpret_cast<intptr_t>(gif->UserData)); }

// Writes the file (or only closes the encoder) and frees the recording. giflib's closing frees the
// encoder but not the frames it was given, which are freed here afterwards; and writing the screen
// replaces the encoder's global colour table by a copy of it (the copy is what closing frees), so
// the table given at opening is freed here too.
void Close(GifFileType* gif, bool write)
{
    // The frame list is noted before closing, since gif must not be touched once giflib has freed
    // it.
    GifFileType frames{};
    frames.SavedImages = gif->SavedImages;
    frames.ImageCount = gif->ImageCount;
    ColorMapObject* screen = gif->SColorMap;
    int error = 0;
    // The writer never fails (it appends to a grow buffer), so the encoder is always closed.
    if (write) {
        // Writes the screen, the frames and the trailer, then closes the encoder. The opening
        // colour table is still read during this call, so it can only be freed afterwards.
        EGifSpew(gif);
        GifFreeMapObject(screen);
    } else {
        // No table was replaced on this path, so closing frees the opening one itself, and freeing
        // it here as well would be a double free.
        EGifCloseFile(gif, &error);
    }
    GifFreeSavedImages(&frames);
}


// Adds the frame's two extension blocks: loop forever, then the delay.
bool AddFrameBlocks(GifFileType* gif, SavedImage* frame, int32_t delay)
{
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block id 1, then a 16-bit loop count in which 0 means without end.
    static const GifByteType kLoop[] = {1, 0, 0};
    // The application block must come directly before its continuation, which carries the loop
    // count.
    if (GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                             sizeof kNetscape, const_cast<GifByteType*>(kNetscape)) != GIF_OK)
        return false;
    if (GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE,
                             sizeof kLoop, const_cast<GifByteType*>(kLoop)) != GIF_OK)
        return false;
    GraphicsControlBlock gcb;
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    // Addresses the frame by index, so it must already be the last one in the recording.
    return EGifGCBToSavedExtension(&gcb, gif, gif->ImageCount - 1) == GIF_OK;
}

}  // namespace

void Gif_SetSurfaceSource(const GifSurfaceSource* source) { s_source = source ? *source : GifSurfaceSource(); }

int32_t Gif_Open(int32_t width, int32_t height, int64_t background)
{
    // The product is taken in 64 bits, as two sides of 65535 would overflow 32. A canvas of 4096 x
    // 4096 meets the pixel limit exactly and is allowed.
    if (width < 1 || width > 65535 || height < 1 || height > 65535 || int64_t(width) * height > kGifMaxPixels) {
        KZ_DEBUG_PRINTF("gif_open: a canvas of %d x %d is not possible (1 to 65535 a side, at most %lld pixels)\n",
                        width, height, (long long)kGifMaxPixels);
        return -1;
    }
    size_t slot = 0;
    while (slot < s_recordings.size() && s_recordings[slot]) ++slot;
    // With no free slot, the search ended at the old size, which is the first new entry after
    // growing. The table goes from 0 to 1, 2, 4 and so on.
    if (slot == s_recordings.size()) s_recordings.resize(s_recordings.empty() ? 1 : s_recordings.size() * 2, nullptr);
    // Made before the encoder, because the encoder is opened with the buffer's index as its user
    // data.
    const int32_t buffer = Buffer_Create(16384, eBuffer_Grow, 1);
    if (buffer < 0) return -1;
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), WriteToBuffer, &error);
    if (!gif) {
        // No recording holds the buffer yet, so it has to be deleted here.
        Buffer_Delete(buffer);
        return -1;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->ExtensionBlockCount = 0;
    gif->ExtensionBlocks = nullptr;
    // giflib copies the colours, so the shared static palette is never handed over to be freed.
    gif->SColorMap = GifMakeMapObject(256, FixedPalette());
    gif->SBackGroundColor = 0;
    if (background >= 0) {
        const uint32_t c = uint32_t(background);
        // Red is the low byte: 0x0000FF gives 7 x 32 = index 224.
        gif->SBackGroundColor = Gif_FixedIndex(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    // The slot is filled last, so a failed opening leaves it free.
    s_recordings[slot] = gif;
    return int32_t(slot);
}

bool Gif_IsOpen(int32_t id) { return Recording(id) != nullptr; }

bool Gif_AddFrame(int32_t id, const uint32_t* pixels, int32_t width, int32_t height, int32_t delay, int32_t xOffset,
                  int32_t yOffset, int32_t sampleFactor)
{
    GifFileType* gif = Recording(id);
    if (!gif) return false;
    // Every frame has the size of the canvas; the block's own size only decides which pixels are
    // covered.
    const int32_t w = gif->SWidth, h = gif->SHeight;
    const int64_t count = int64_t(w) * h;
    // A 22 x 22 canvas has 484 pixels and is refused, while 23 x 22 has 506 and passes. The fixed
    // palette has no such limit.
    if (sampleFactor > 0 && count < kGifMinQuantisedPixels) {
        VM_ErrorText("Gif too small");
        return false;
    }
    // Where the canvas row y and column x read from the block (-1 outside).
    auto source = [&](int32_t x, int32_t y) -> int64_t {
        // Sums are 64-bit so that extreme offsets cannot wrap into the block. With xOffset -2,
        // canvas columns 0 and 1 are outside and column 2 reads block column 0.
        const int64_t sx = int64_t(xOffset) + x, sy = int64_t(yOffset) + y;
        // A null block counts as covering nothing, which gives a plain frame.
        if (!pixels || sx < 0 || sy < 0 || sx >= width || sy >= height) return -1;
        return sy * width + sx;
    };
    // Starts as the background index, which is what uncovered pixels keep in the fixed-palette
    // branch. The quantised branch overwrites every entry.
    std::vector<GifByteType> raster(size_t(count), GifByteType(gif->SBackGroundColor));
    ColorMapObject* colours = nullptr;
    if (sampleFactor <= 0) {
        colours = GifMakeMapObject(256, FixedPalette());
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int64_t s = source(x, y);
                if (s < 0) continue;
                const uint32_t p = pixels[s];
                raster[size_t(int64_t(y) * w + x)] = GifByteType(Gif_FixedIndex(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF));
            }
    } else {
        // Uncovered canvas pixels are black for the quantiser.
        std::vector<uint32_t> canvas(size_t(count), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int64_t s = source(x, y);
                if (s >= 0) canvas[size_t(int64_t(y) * w + x)] = pixels[s];
            }
        auto quantiser = std::make_unique<NeuQuant>();
        // Learning has to come first, as the palette and the index lookups below both answer from
        // the trained network.
        quantiser->Learn(canvas.data(), int32_t(count), sampleFactor);
        uint8_t rgb[256 * 3];
        quantiser->Palette(rgb);
        GifColorType palette[256];
        for (int32_t i = 0; i < 256; ++i) palette[i] = GifColorType{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]};
        colours = GifMakeMapObject(256, palette);
        // Runs of one colour are common: the last answer is kept.
        uint32_t last = 0;
        // Looked up in advance for colour 0, so the cached pair is already valid if the first
        // pixel is black.
        GifByteType lastIndex = GifByteType(quantiser->Map(0));
        for (size_t i = 0; i < canvas.size(); ++i) {
            // The top byte is dropped, so pixels that differ only there share a run.
            const uint32_t p = canvas[i] & 0xFFFFFF;
            if (p != last) {
                last = p;
                lastIndex = GifByteType(quantiser->Map(p));
            }
            raster[i] = lastIndex;
        }
    }
    if (!colours) return false;
    // Appends an empty frame and raises ImageCount, so a failure from here on has to undo that.
    // The frame array may move, so no frame pointer should be kept across calls.
    SavedImage* frame = GifMakeSavedImage(gif, nullptr);
    if (!frame) {
        GifFreeMapObject(colours);
        return false;
    }
    frame->ImageDesc.Left = 0;
    frame->ImageDesc.Top = 0;
    frame->ImageDesc.Width = w;
    frame->ImageDesc.Height = h;
    frame->ImageDesc.Interlace = false;
    // The frame owns the table from here on; Close releases it together with the frame.
    frame->ImageDesc.ColorMap = colours;
    // Allocated with malloc because giflib releases raster data with free.
    frame->RasterBits = static_cast<GifByteType*>(std::malloc(raster.size()));
    if (frame->RasterBits) std::memcpy(frame->RasterBits, raster.data(), raster.size());
    frame->ExtensionBlockCount = 0;
    frame->ExtensionBlocks = nullptr;
    if (!frame->RasterBits || !AddFrameBlocks(gif, frame, delay)) {
        // The frame is the last of the recording: it is taken back, the earlier ones stay.
        GifFreeMapObject(frame->ImageDesc.ColorMap);
        frame->ImageDesc.ColorMap = nullptr;
        std::free(frame->RasterBits);
        frame->RasterBits = nullptr;
        GifFreeExtensions(&frame->ExtensionBlockCount, &frame->ExtensionBlocks);
        // With the count lowered, neither writing nor closing sees the frame, and the next one
        // takes its place.
        --gif->ImageCount;
        return false;
    }
    return true;
}

int32_t Gif_AddSurface(int32_t id, int32_t surface, int32_t delay, int32_t xOffset, int32_t yOffset,
                       int32_t quantisation)
{
    // The callbacks are tested one by one, since an installed source may leave some of them null.
    if (!Recording(id) || !s_source.exists || !s_source.exists(surface)) return -1;
    // Without a name callback the format is the empty text, which fails the comparison below and
    // is reported.
    const char* format = s_source.formatName ? s_source.formatName(surface) : "";
    if (!format || std::strcmp(format, "surface_rgba8unorm") != 0) {
        KZ_DEBUG_PRINTF("gif_add_surface - can't add surface with format %s, must be %s\n", format ? format : "",
                        "surface_rgba8unorm");
        return -1;
    }
    // Also the value for quantisation numbers not listed below, which makes them act like 2.
    int32_t sampleFactor = 10;
    // The factor is the quantiser's sampling step: 1 learns from every pixel, 30 from about one in
    // thirty, which is faster but coarser.
    switch (quantisation) {
    case 0: sampleFactor = 0; break;
    case 1: sampleFactor = 30; break;
    case 2: sampleFactor = 10; break;
    case 3: sampleFactor = 1; break;
    default: break;
    }
    GifFileType* gif = Recording(id);
    // Tested ahead of Gif_AddFrame, whose result is not passed on. This way the caller gets -1 and
    // the surface is not read back for nothing.
    if (sampleFactor > 0 && int64_t(gif->SWidth) * gif->SHeight < kGifMinQuantisedPixels) {
        VM_ErrorText("Gif too small");
        return -1;
    }
    int32_t w = 0, h = 0;
    // A surface may be larger than the canvas, as the offsets pick a window of it. The bound is
    // 2^26 pixels, for example 8192 x 8192.
    if (!s_source.size || !s_source.read || !s_source.size(surface, &w, &h) || w <= 0 || h <= 0 ||
        int64_t(w) * h > kGifMaxPixels * 4)
        return 0;
    std::vector<uint32_t> pixels(size_t(int64_t(w) * h));
    if (!s_source.read(surface, pixels.data(), pixels.size())) return 0;
    Gif_AddFrame(id, pixels.data(), w, h, delay, xOffset, yOffset, sampleFactor);
    return 0;
}

int32_t Gif_Finish(int32_t id)
{
    GifFileType* gif = Recording(id);
    if (!gif) return -1;
    // Must be read before Close, which frees the encoder that holds the index.
    const int32_t buffer = BufferOf(gif);
    // The id stops being valid before the encoder is freed, so the table never holds a dangling
    // pointer. The buffer is not deleted and passes to the caller.
    s_recordings[size_t(id)] = nullptr;
    Close(gif, true);
    return buffer;
}

void Gif_FreeAll()
{
    // Finished recordings have left null slots behind, so buffers already handed out by Gif_Finish
    // are not touched.
    for (GifFileType*& gif : s_recordings) {
        if (!gif) continue;
        const int32_t buffer = BufferOf(gif);
        // Closing writes a trailer into the buffer, which goes with it.
        Close(gif, false);
        Buffer_Delete(buffer);
        gif = nullptr;
    }
    // Ids start again from 0 after this.
    s_recordings.clear();
}
