// CPU-side bitmaps that carry pixels between decoders, render-target read-backs, sprites and files.
//
// TBitmap (behind IBitmap) is a device-independent bitmap of one of seven pixel formats whose
// pixels live in one owned block that starts with a 52-byte header (pixel offset at byte 8, header
// size 40 at 12, width at 16, height at 20, planes at 24, bits per pixel at 26, compression at 28);
// rows run top to bottom without padding. BitmapLoader (behind IBitmapLoader) wraps one decoded
// RGBA image and hands out TBitmap copies of it by frame.
//
// CBitmap32 is the working format of sprite frames and collision masks: one 0xAARRGGBB word per
// pixel, row-major, top row first. It is built from a TBitmap with optional background removal
// (the bottom-left pixel's colour becomes transparent), edge bleeding and edge smoothing, and offers
// the pixel functions sprite building needs. A pixel is transparent when its alpha byte is 0.
//
// Nothing here reports errors: unsuitable input gives a bitmap that is not valid (or null from the
// functions that return bitmaps). Every object is used by the thread that made it. All memory comes
// from the memory manager.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kBitmapHeaderSize = 52;

class IBitmap {
 public:
  virtual ~IBitmap() = default;
  virtual void SetWidth(int32_t width) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual void SetHeight(int32_t height) = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void SetFormat(int32_t format) = 0;
  virtual int32_t GetFormat() const = 0;
  // The pixels (a zeroed block of stride x height bytes is made when there is none); the address of
  // `row` and the stride go to the optional outputs.
  virtual uint8_t* Lock(int32_t row, uint8_t** rowOut, int32_t* strideOut) = 0;
  virtual void Unlock() = 0;
  virtual void Assign(const IBitmap* other) = 0;
  virtual void FreePixels() = 0;
  virtual void* GetExtra() const = 0;
  // Takes ownership of a block (header + pixels, from the memory manager); format 7.
  virtual void Attach(uint8_t* block, uint32_t blockSize) = 0;
};

class TBitmap final : public IBitmap {
 public:
  TBitmap() = default;
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  void SetWidth(int32_t width) override;
  int32_t GetWidth() const override { return m_width; }
  void SetHeight(int32_t height) override;
  int32_t GetHeight() const override { return m_height; }
  void SetFormat(int32_t format) override;
  int32_t GetFormat() const override { return m_format; }
  uint8_t* Lock(int32_t row, uint8_t** rowOut, int32_t* strideOut) override;
  void Unlock() override {}
  void Assign(const IBitmap* other) override;
  void FreePixels() override;
  void* GetExtra() const override { return m_extra; }
  void Attach(uint8_t* block, uint32_t blockSize) override;

  int32_t GetStride() const { return m_stride; }
  const uint8_t* GetBlock() const { return m_block; }
  uint32_t GetBlockSize() const { return m_blockSize; }
  // Whether the block holds stride x height bytes of pixels after its pixel offset.
  bool PixelsComplete() const;

  // Stride of a row for a width and format (formats 1-7; anything else counts as 7).
  static int32_t StrideFor(int32_t width, int32_t format);
  // The format of a block's bits per pixel: 1 -> 1, 4 -> 2, 8 -> 3, 15 -> 4, 16 -> 5, 24 -> 6, else 7.
  static int32_t FormatFromBits(uint32_t bitsPerPixel);

 private:
  uint8_t* m_block = nullptr;
  void* m_extra = nullptr;  // never set
  uint8_t* m_pixels = nullptr;
  uint32_t m_blockSize = 0;
  int32_t m_format = 7;
  int32_t m_width = 0, m_height = 0;
  int32_t m_stride = 0;
};

class IBitmapLoader {
 public:
  virtual ~IBitmapLoader() = default;
  virtual bool IsAnimated() const = 0;
  virtual int32_t GetFrameCount() const = 0;
  // A new bitmap the caller owns, or null.
  virtual TBitmap* CreateBitmap(int32_t frame) const = 0;
};

class BitmapLoader final : public IBitmapLoader {
 public:
  // Copies width x height RGBA pixels behind a 32-bit header. Frame count 1, or 0 when the sizes
  // are unusable or the pixels are missing.
  BitmapLoader(const uint8_t* rgba, int32_t width, int32_t height);
  ~BitmapLoader() override;
  BitmapLoader(const BitmapLoader&) = delete;
  BitmapLoader& operator=(const BitmapLoader&) = delete;

  bool IsAnimated() const override { return false; }
  int32_t GetFrameCount() const override { return m_frames; }
  TBitmap* CreateBitmap(int32_t frame) const override;

 private:
  uint8_t* m_block = nullptr;
  uint32_t m_blockSize = 0;
  int32_t m_frames = 0;
};

class CBitmap32 {
 public:
  CBitmap32() = default;
  // Every pixel 0xFF000000 | red << 16 | green << 8 | blue of a 0xBBGGRR colour; sizes below 1 are 1.
  CBitmap32(int32_t width, int32_t height, uint32_t colour);
  // From a TBitmap: through the locked-bitmap conversion when `throughLock`, else the general one.
  CBitmap32(const TBitmap* bitmap, bool removeBackground, bool smooth, bool throughLock);
  CBitmap32(const CBitmap32& other);
  // The rectangle of `source`; valid only when it lies inside the source.
  CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
  CBitmap32& operator=(const CBitmap32&) = delete;
  virtual ~CBitmap32();

  // Formats 6 and 7: the first three bytes of each texel (blue, green, red) with alpha 255; other
  // formats give a bitmap that is not valid (their texels are not 3 or 4 bytes).
  void InitFromBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth);
  // Format 7 only: the texels as they are (alpha kept).
  void InitFromLockedBitmap(const TBitmap* bitmap, bool removeBackground, bool smooth);

  bool IsValid() const { return m_valid; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  // The pixels and their size in bytes (read together).
  uint32_t* GetBits(int32_t* dataSize) const;
  uint32_t* Pixels() const { return m_pixels; }
  uint32_t Pixel(int32_t x, int32_t y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

  // Inclusive bounds of the opaque pixels; all 0 when there is none (or the bitmap is empty).
  void GetOpaqueBounds(float* left, float* top, float* right, float* bottom) const;
  // A new format-7 TBitmap holding the pixel words, or null when not valid.
  TBitmap* ToTBitmap() const;
  // Over the area both cover: alpha = min(alpha, (mask red + green + blue) / 3).
  void ApplyAlphaMask(const CBitmap32* mask);
  // Nearest-neighbour resize (destination (x, y) <- source (x * oldW / newW, y * oldH / newH)).
  void Resize(int32_t width, int32_t height);

 private:
  void Allocate(int32_t width, int32_t height, bool zeroed);
  void Release();
  void RemoveBackground(bool smooth);

  bool m_valid = false;
  int32_t m_width = 0, m_height = 0;
  int32_t m_dataSize = 0;
  uint32_t* m_pixels = nullptr;
};
