// The sprite-image request record and the texture-load manager's sprite steps.
#include "runner/graphics/SpriteLoadRequest.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runner/graphics/ImageDecode.h"
#include "runner/graphics/TextureLoadManager.h"
#include "runner/graphics/TexturePageEntry.h"

namespace {

// Both hook tables start with null members, and each use tests the pointer first, so a request can
// be stepped or destroyed before the sprite module has installed its functions.
SpriteRequestHooks g_hooks;
SpritePageHooks g_pageHooks;

}  // namespace

void SpriteLoadRequest_SetHooks(const SpriteRequestHooks& hooks) { g_hooks = hooks; }
void SpriteLoadRequest_SetPageHooks(const SpritePageHooks& hooks) { g_pageHooks = hooks; }

// A negative frame count is stored as 0, and a null name becomes an empty string.
SpriteLoadRequest::SpriteLoadRequest(const char* name, int32_t sprite, int32_t count, int32_t xorig, int32_t yorig,
                                     bool prefetch)
    : spriteIndex(sprite), imageCount(count < 0 ? 0 : count), xOrigin(xorig), yOrigin(yorig),
      keepPixels(prefetch ? 1 : 0) {
  const char* text = name ? name : "";
  const size_t n = std::strlen(text);
  // malloc matches the free in the destructor, and n + 1 takes the terminating zero along.
  fileName = static_cast<char*>(std::malloc(n + 1));
  if (fileName) std::memcpy(fileName, text, n + 1);
  id = TextureLoadManager_Get().NextSpriteRequestId();
}

SpriteLoadRequest::~SpriteLoadRequest() {
  std::free(fileName);
  std::free(fileData);
  for (TexturePageEntry* e : entries) delete e;  // the sprite empties the list when it takes them
  if (pixels) Image_Free(pixels);
  if (loader && g_pageHooks.freeLoader) g_pageHooks.freeLoader(this);
}

// ---- the manager's sprite list ----

int32_t TextureLoadManager::NextSpriteRequestId() {
  const int32_t id = m_spriteCounter;
  // Going back to 0 at INT32_MAX avoids signed overflow.
  m_spriteCounter = m_spriteCounter == INT32_MAX ? 0 : m_spriteCounter + 1;
  return id;
}

SpriteLoadRequest* TextureLoadManager::FindSpriteRequest(int32_t id) {
  Lock();
  SpriteLoadRequest* found = nullptr;
  for (SpriteLoadRequest* r = spriteRequests.first; r && !found; r = r->next)
    if (r->id == id) found = r;
  Unlock();
  return found;
}

// Only marks the matching requests. StepSprite acts on the mark in states 2, 4 and 6, so a request
// waiting in state 1, 3 or 5 first has to leave that state before it is reported as cancelled.
void TextureLoadManager::CancelSpriteRequests(int32_t sprite) {
  Lock();
  for (SpriteLoadRequest* r = spriteRequests.first; r; r = r->next)
    if (r->spriteIndex == sprite) r->cancelled = 1;
  Unlock();
}

// Advances the request by one state. Success, cancellation and abandonment end with true; a
// failure needs one more step through SPRREQ_DONE and ends with false. The caller unlinks and
// deletes the request once ended is set.
bool TextureLoadManager::StepSprite(SpriteLoadRequest* r, bool* ended) {
  *ended = false;
  auto report = [r](int32_t status) {
    if (g_hooks.postEvent) g_hooks.postEvent(r, status);
  };
  switch (r->state.load()) {
    case SPRREQ_NEW:
      r->state = SPRREQ_WAIT;
      return false;
    case SPRREQ_READ_PAGES:
    case SPRREQ_DECODE_PAGES:
      // Abandoned is tested before cancelled because an abandoned request ends without posting an
      // event.
      if (r->abandoned) r->state = SPRREQ_ABANDONED;
      else if (r->cancelled) r->state = SPRREQ_CANCELLED;
      else if (!r->loader || r->pageCount <= 0 || !g_pageHooks.step) r->state = SPRREQ_FAIL_NOTHING;
      else r->state = g_pageHooks.step(r, r->state.load());
      return false;
    case SPRREQ_WAIT_FILES:
    case SPRREQ_WAIT_DECODES:
      // The loader's files and decodes complete on other threads; the step looks whether all have.
      if (r->loader && g_pageHooks.step) r->state = g_pageHooks.step(r, r->state.load());
      return false;
    case SPRREQ_BUILD: {
      if (r->abandoned) {
        r->state = SPRREQ_ABANDONED;
      } else if (r->cancelled) {
        r->state = SPRREQ_CANCELLED;
      } else if (!g_hooks.spriteExists || !g_hooks.spriteExists(r->spriteIndex)) {
        r->state = SPRREQ_FAIL_NOTHING;
      } else {
        // The finish hook runs with the manager's lock held.
        Lock();
        const bool built = g_hooks.finish && g_hooks.finish(r);
        Unlock();
        r->state = built ? SPRREQ_SUCCESS : SPRREQ_FAIL_BUILD;
      }
      return false;
    }
    case SPRREQ_SUCCESS:
      report(0);
      r->succeeded = 1;
      r->state = SPRREQ_FINISHED;
      *ended = true;
      return true;
    case SPRREQ_CANCELLED:
      report(-2);
      r->state = SPRREQ_FINISHED;
      *ended = true;
      return true;
    case SPRREQ_ABANDONED:
      r->state = SPRREQ_FINISHED;
      *ended = true;
      return true;
    case SPRREQ_DONE:
      r->state = SPRREQ_FINISHED;
      *ended = true;
      return false;
    case SPRREQ_FAIL_NOTHING:
    case SPRREQ_FAIL_LOAD:
    case SPRREQ_FAIL_DECODE:
    case SPRREQ_FAIL_BUILD:
      // Maps the failure states to statuses in order: SPRREQ_FAIL_DECODE is 14, so the status is
      // -3 - (14 - 12) = -5.
      report(-3 - (r->state.load() - SPRREQ_FAIL_NOTHING));
      r->state = SPRREQ_DONE;
      return false;
    default:  // 1, 3, 5 wait for other threads; 11 is over
      *ended = r->state.load() == SPRREQ_FINISHED;
      return false;
  }
}

// With queue set, a new request is put in the list and an older one moves by one state. Without
// it, the request is stepped here until it ends or stops moving.
bool TextureLoadManager::UpdateSpriteRequest(SpriteLoadRequest* r, bool queue) {
  if (!r) return false;
  bool ended = false;
  if (queue) {
    if (r->state.load() == SPRREQ_NEW) {
      // The step to SPRREQ_WAIT comes before Append, so a thread that finds the request in the
      // list does not see it as new.
      StepSprite(r, &ended);
      Lock();
      spriteRequests.Append(r);
      Unlock();
      return false;
    }
    return StepSprite(r, &ended) && ended;
  }
  bool result = false;
  for (int guard = 0; guard < 64 && !ended; ++guard) {
    const int32_t before = r->state.load();
    result = StepSprite(r, &ended);
    // States that wait for another thread do not move here.
    if (!ended && r->state.load() == before) break;
  }
  return ended && result;
}

void TextureLoadManager::UpdateSpriteRequests() {
  Lock();
  SpriteLoadRequest* r = spriteRequests.first;
  Unlock();
  while (r) {
    Lock();
    // The successor is read before the step, since r may be deleted below.
    SpriteLoadRequest* next = r->next;
    Unlock();
    bool ended = false;
    StepSprite(r, &ended);
    if (ended) {
      Lock();
      spriteRequests.Remove(r);
      Unlock();
      delete r;
    }
    r = next;
  }
}

// A decode job reads its request's file bytes until it calls back: requests still decoding are
// waited for (outside the lock, which the callback takes) before anything is freed.
void TextureLoadManager::ClearSpriteRequests() {
  // The wait is bounded: up to 3000 rounds with a sleep of 1 ms each, and it ends early once no
  // request is decoding.
  for (int waited = 0; waited < 3000; ++waited) {
    bool decoding = false;
    Lock();
    for (SpriteLoadRequest* r = spriteRequests.first; r && !decoding; r = r->next)
      decoding = r->decoding.load() != 0;
    Unlock();
    if (!decoding) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Lock();
  while (SpriteLoadRequest* r = spriteRequests.first) {
    spriteRequests.Remove(r);
    delete r;
  }
  Unlock();
}
