/*
 * Advances texture, sprite and group load requests, either to their end inside the call or a step
 * at a time from lists that Update walks each frame. StepTexture is the state machine for one
 * texture request; the states that need file data, and all group work, go through the function
 * pointers in m_steps. The lock covers list links and searches, while the steps run outside it. A
 * queued request belongs to the manager, which deletes it; a synchronous one stays with its
 * caller.
 */
#include "runner/graphics/TextureLoadManager.h"

#include <atomic>
#include <cstdlib>

#include "runner/graphics/GPUTexture.h"
#include "runner/graphics/Texture.h"
#include "runner/graphics/TextureGroup.h"
#include "runner/platform/Mutex.h"

TextureLoadManager& TextureLoadManager_Get() {
  // Constructed before the hooks are installed. TextureGroup_InstallInto must work through the
  // reference it receives, because calling this function again from there would re-enter a static
  // that is still being initialised.
  static TextureLoadManager manager;
  // The group module's file steps and group hooks come with the manager.
  static const bool installed = (TextureGroup_InstallInto(manager), true);
  (void)installed;
  return manager;
}

void TextureLoadManager::Init() {
  if (initialised) return;
  lock = new Mutex("TextureLoadMutex");  // kept for the process: workers may still look
  initialised = 1;
}

void TextureLoadManager::Lock() {
  if (!initialised) Init();
  lock->Lock();
}

// Needs an earlier Lock, which is what creates the mutex on first use.
void TextureLoadManager::Unlock() { lock->Unlock(); }

// Counters wrap to 0 instead of becoming negative.
int32_t TextureLoadManager::NextTextureRequestId() {
  const int32_t id = m_textureCounter;
  m_textureCounter = m_textureCounter == INT32_MAX ? 0 : m_textureCounter + 1;
  return id;
}

int32_t TextureLoadManager::NextGroupRequestId() {
  const int32_t id = m_groupCounter;
  m_groupCounter = m_groupCounter == INT32_MAX ? 0 : m_groupCounter + 1;
  return id;
}

TextureLoadRequest* TextureLoadManager::FindTextureRequestFor(int textureIndex) {
  Lock();
  TextureLoadRequest* found = nullptr;
  for (TextureLoadRequest* r = textureRequests.first; r && !found; r = r->next)
    if (r->textureIndex == textureIndex && r->alsoFetch == 1) found = r;
  Unlock();
  return found;
}

int32_t TextureLoadManager::FindGroupRequest(int group, uint8_t alsoFetch) {
  Lock();
  // Ids are never negative, so -1 can mean both "none" and "keep searching" in the loop.
  int32_t id = -1;
  for (GroupLoadRequest* r = groupRequests.first; r && id < 0; r = r->next)
    if (r->group == group && !r->cancelled && (alsoFetch == 0 || r->alsoFetch == alsoFetch)) id = r->id;
  Unlock();
  return id;
}

// One state of a texture request; *ended with the result once it reaches its end.
bool TextureLoadManager::StepTexture(TextureLoadRequest* r, bool queue, bool* ended) {
  *ended = false;
  TextureRecord* rec = r->record;
  // A borrowed texture does not count as loaded. The lambda copies rec as it was on entry, so it
  // must not be used after TEXREQ_RESOLVE assigns a new one.
  auto owns = [rec] { return rec && rec->texture && !rec->borrowed; };
  // Workers store the state of a request waiting for them (2 and 4) after its data.
  switch (std::atomic_ref<int32_t>(r->state).load(std::memory_order_acquire)) {
    case TEXREQ_RESOLVE:
      r->record = rec = Texture_GetRecord(r->textureIndex);
      r->state = rec ? TEXREQ_FIND : TEXREQ_NO_RECORD;
      return false;
    case TEXREQ_FIND:
      if (r->cancelled) {
        r->state = TEXREQ_CANCELLED;
      } else if (!rec) {
        r->state = TEXREQ_NO_RECORD;
      } else if (owns()) {
        // A queued request with alsoFetch set goes 0 to 1 when appended, then 7, 8 and 10 over
        // three Updates; without it, 8 and 10 over two.
        r->state = r->alsoFetch ? TEXREQ_FETCH : TEXREQ_DONE;
      } else if (m_steps.textureStep) {
        // The return value is ignored: progress shows only in r->state, which the step has to
        // change itself.
        m_steps.textureStep(this, r, queue);
      } else {
        rec->loadError = -1;  // its pixels are in a file of its own, which nothing here reads
        r->state = TEXREQ_NO_FILE;
      }
      return false;
    case TEXREQ_FETCH:
      if (r->cancelled) {
        r->state = TEXREQ_CANCELLED;
        return false;
      }
      // Checked again because frames may have passed since TEXREQ_FIND; without an owned texture
      // the fetch is skipped.
      if (owns()) Graphics_PrefetchTexture(rec->texture);
      r->state = TEXREQ_DONE;
      return false;
    case TEXREQ_DONE:
    case TEXREQ_CANCELLED:
      if (rec) Texture_UpdateGroupStatus(r->textureIndex);
      r->state = TEXREQ_ENDED;
      *ended = true;
      return rec != nullptr;
    case TEXREQ_ENDED:
      *ended = true;
      return false;
    default:
      // States 2 to 6 belong to the installed step. The rest, such as 11 to 13, or 2 to 6 with no
      // step installed, end here with false.
      if (r->state >= 2 && r->state <= 6 && m_steps.textureStep) {
        m_steps.textureStep(this, r, queue);
        return false;
      }
      if (rec) Texture_UpdateGroupStatus(r->textureIndex);
      r->state = TEXREQ_ENDED;
      *ended = true;
      return false;
  }
}

bool TextureLoadManager::UpdateTextureRequest(TextureLoadRequest* r, bool queue) {
  if (!r) return false;
  bool ended = false, result = false;
  // The record is looked up before the request becomes visible in the list, so Update starts it at
  // TEXREQ_FIND.
  if (queue && r->state == TEXREQ_RESOLVE) {
    StepTexture(r, queue, &ended);
    Lock();
    textureRequests.Append(r);
    Unlock();
    return false;
  }
  // Without queue this spins until the request ends, so a texture step called with queue false
  // must keep moving the state on.
  do {
    result = StepTexture(r, queue, &ended);
  } while (!queue && !ended);
  return ended && result;
}

bool TextureLoadManager::UpdateGroupRequest(GroupLoadRequest* r, bool queue) {
  if (!r || !m_steps.groupStep) return false;
  bool result = true;
  // The request is appended whatever this first step returns; Update steps it again and removes it
  // once a step returns true.
  if (queue && r->state == 0) {
    m_steps.groupStep(this, r, queue, &result);
    Lock();
    groupRequests.Append(r);
    Unlock();
    return result;
  }
  while (!m_steps.groupStep(this, r, queue, &result) && !queue) {
  }
  return result;
}

void TextureLoadManager::Update() {
  ++updateSerial;
  // Requests are advanced outside the lock (their steps may take it); only this thread removes them.
  Lock();
  TextureLoadRequest* r = textureRequests.first;
  Unlock();
  while (r) {
    Lock();
    // Read before the step because r may be deleted below. A request appended while the last one
    // is being stepped therefore waits for the next frame.
    TextureLoadRequest* next = r->next;
    Unlock();
    bool ended = false;
    StepTexture(r, true, &ended);
    if (ended) {
      Lock();
      textureRequests.Remove(r);
      Unlock();
      std::free(r->fileName);
      delete r;
    }
    r = next;
  }
  UpdateSpriteRequests();
  // Without a group step, group requests stay queued. Otherwise they run last and see the texture
  // states reached in this frame.
  if (!m_steps.groupStep) return;
  Lock();
  GroupLoadRequest* g = groupRequests.first;
  Unlock();
  while (g) {
    Lock();
    GroupLoadRequest* next = g->next;
    Unlock();
    bool result = true;
    if (m_steps.groupStep(this, g, true, &result)) {
      Lock();
      groupRequests.Remove(g);
      Unlock();
      delete g;
    }
    g = next;
  }
}

void TextureLoadManager::Clear() {
  ClearSpriteRequests();
  Lock();
  while (TextureLoadRequest* r = textureRequests.first) {
    // Unlinked first, since appending to orphanRequests overwrites the same next and previous
    // links.
    textureRequests.Remove(r);
    const int32_t state = std::atomic_ref<int32_t>(r->state).load(std::memory_order_acquire);
    if (state == TEXREQ_READING || state == TEXREQ_DECODING) {
      orphanRequests.Append(r);
      continue;
    }
    std::free(r->fileName);
    std::free(r->fileData);
    std::free(r->pixels);
    // The record does not hold this texture yet, so it has to be freed with the request.
    if (r->uploading) Graphics_FreeTexture(r->uploading);
    delete r;
  }
  while (GroupLoadRequest* g = groupRequests.first) {
    groupRequests.Remove(g);
    delete g;
  }
  Unlock();
}
