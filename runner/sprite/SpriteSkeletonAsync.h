// Skeleton sprites added in the background (sprite_add_ext of a ".json" file): the texts and page
// images are read and, when asked, decoded on other threads through the page states of the sprite
// load request; the skeleton is built on the main thread once they are in.
//
// Main thread, except the file and decode callbacks (which find their request by id under the
// texture-load manager's lock).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CSprite;
struct SpriteLoadRequest;

// Queues the request for `name` ("dir/base.json" with "dir/base.atlas" beside it; from the bundle or
// the save area) and starts reading both texts. True once queued; the image-loaded event reports the
// outcome.
bool SkeletonAsync_Start(CSprite* sprite, const char* name, int32_t frames, int32_t xo, int32_t yo, bool decodePages,
                         bool fromBundle);
// State 6 of a request that carries the loader: the sprite becomes the skeleton sprite. False when the
// texts do not read.
bool SkeletonAsync_Finish(CSprite* sprite, SpriteLoadRequest* request);
// The page image names of an atlas text (the first line of each block), in order.
std::vector<std::string> SkeletonAsync_PageNames(const std::string& atlasText);
