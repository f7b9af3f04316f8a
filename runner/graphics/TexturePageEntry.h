// A texture page entry: where one image (a sprite frame, a background, an embedded image) lies on
// a texture page, and where its trimmed rectangle sits inside the full frame. Entries of the data
// file are read in place (22 bytes each, at any alignment); the TXTR loader rewrites each entry's
// page from a TXTR entry number to a texture index, and the page-entry draws write 1 into a zero
// draw width or height.
//
// Scripts hold entries as numbers (`sprite_get_texture` and its kin). Such a number is accepted
// back only when a getter handed it out (TPE_ToScriptValue): any other large number is not an entry.
#pragma once
#include <cstdint>

#pragma pack(push, 1)
struct TexturePageEntry {
  int16_t srcX, srcY, srcW, srcH;      // the image's rectangle on the page, in texels
  int16_t drawX, drawY, drawW, drawH;  // the trimmed image's place inside the frame
  int16_t frameW, frameH;              // the full frame
  uint16_t page;                       // texture index
};
#pragma pack(pop)
static_assert(sizeof(TexturePageEntry) == 22, "texture page entries are 22 bytes in the data file");

// The script value of an entry (its address as a number), remembered as handed out.
int64_t TPE_ToScriptValue(const TexturePageEntry* entry);
// The entry a script value names, or null unless that value was handed out.
TexturePageEntry* TPE_FromScriptValue(int64_t value);
// An entry going away (an owned copy freed, the data file unloaded) is no longer accepted.
void TPE_ForgetScriptValue(const TexturePageEntry* entry);
void TPE_ForgetAllScriptValues();
