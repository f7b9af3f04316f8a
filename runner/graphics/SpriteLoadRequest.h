// Asynchronous sprite-image requests: the record that carries one background load of a sprite's
// image (`sprite_add_ext` of a file or URL) from the file read through the decode job to the sprite
// built on the main thread, and the image-loaded event (asynchronous event 60) that reports it.
//
// A request is created by the sprite code and queued at once in the texture-load manager's sprite
// list (state 0 to 1); the file read and the decode complete on other threads, find the request by
// id under "TextureLoadMutex" and move it to 6 (decoded), 13 (could not be read) or 14 (could not be
// decoded). TextureLoadManager::Update advances every queued request one state per frame on the
// main thread; a request ends in 11 and is then unlinked and destroyed.
//
// States: 0 new; 1 waiting for the sprite code; 2 read page files; 3 waiting for the files; 4 decode
// pages; 5 waiting for the decodes; 6 build the sprite; 7 report success; 8 report cancelled; 9
// abandoned; 10 report done; 11 finished; 12-15 report failure (statuses -3 to -6).
//
// The page states (2-5) serve sprites whose image is several page files (skeleton sprites): the
// sprite module's page hooks read the page files (2), wait for them (3), start the page decodes (4)
// and wait for those (5); a request without a loader or without pages ends there with status -3.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

struct TexturePageEntry;

enum ESpriteRequestState : int32_t {
  SPRREQ_NEW = 0, SPRREQ_WAIT = 1, SPRREQ_READ_PAGES = 2, SPRREQ_WAIT_FILES = 3, SPRREQ_DECODE_PAGES = 4,
  SPRREQ_WAIT_DECODES = 5, SPRREQ_BUILD = 6, SPRREQ_SUCCESS = 7, SPRREQ_CANCELLED = 8, SPRREQ_ABANDONED = 9,
  SPRREQ_DONE = 10, SPRREQ_FINISHED = 11, SPRREQ_FAIL_NOTHING = 12, SPRREQ_FAIL_LOAD = 13, SPRREQ_FAIL_DECODE = 14,
  SPRREQ_FAIL_BUILD = 15,
};

struct SpriteLoadRequest {
  int32_t id = 0;
  int32_t spriteIndex = -1;
  int32_t imageCount = 0;  // frames asked for (0 counts as 1)
  int32_t xOrigin = 0, yOrigin = 0;
  uint8_t keepPixels = 0;  // the decoded pixels go to the sprite's texture (prefetch)
  char* fileName = nullptr;  // owned: the name or URL as given
  uint8_t* fileData = nullptr;  // owned (malloc); the sprite's texture gets a copy
  int32_t fileSize = 0;
  int32_t httpStatus = 200;
  // Filled by the decode: one entry per frame (owned until the sprite takes them), the box of the
  // visible pixels in frame coordinates, the image's size and (keepPixels) its rgba8 pixels.
  std::vector<TexturePageEntry*> entries;
  int32_t boxLeft = 0, boxRight = -1, boxTop = 0, boxBottom = -1;
  uint8_t* pixels = nullptr;  // owned (Image_Free)
  int32_t width = 0, height = 0;
  void* loader = nullptr;  // the page loader of a skeleton sprite (freed through the page hooks)
  int32_t pageCount = 0;
  std::atomic<int32_t> state{SPRREQ_NEW};
  std::atomic<int32_t> decoding{0};  // a decode job reads fileData until it calls back
  uint8_t abandoned = 0;
  uint8_t cancelled = 0;
  uint8_t succeeded = 0;
  SpriteLoadRequest* next = nullptr;
  SpriteLoadRequest* previous = nullptr;

  // Copies the name, takes the manager's next id (counting from 0, wrapping to 0).
  SpriteLoadRequest(const char* name, int32_t sprite, int32_t count, int32_t xorig, int32_t yorig, bool prefetch);
  // Frees the name, the file data, the entries the sprite did not take and the pixels.
  ~SpriteLoadRequest();
  // Under the manager's lock, with the file data in place: starts the decode job its first bytes
  // call for (GIF, PNG, the QOI-type formats, JPEG); state 14 for other data or a job that cannot
  // start. Defined by the sprite module (Sprite_Add.cpp).
  void StartDecode();
  SpriteLoadRequest(const SpriteLoadRequest&) = delete;
  SpriteLoadRequest& operator=(const SpriteLoadRequest&) = delete;
};

// What the sprite module supplies to the manager's sprite steps.
struct SpriteRequestHooks {
  bool (*spriteExists)(int32_t sprite) = nullptr;
  // The sprite builds itself from the request (state 6); false when it cannot.
  bool (*finish)(SpriteLoadRequest* request) = nullptr;
  // Posts the image-loaded event for the request with the given status.
  void (*postEvent)(const SpriteLoadRequest* request, int32_t status) = nullptr;
};
void SpriteLoadRequest_SetHooks(const SpriteRequestHooks& hooks);

// The page steps of requests that carry a loader (skeleton sprites), supplied by the sprite module.
struct SpritePageHooks {
  // Runs the step of a page state (2 read the files, 3 wait for them, 4 start the decodes, 5 wait
  // for them) on the main thread and returns the state to go on with.
  int32_t (*step)(SpriteLoadRequest* request, int32_t state) = nullptr;
  // Frees the loader (the request's destructor).
  void (*freeLoader)(SpriteLoadRequest* request) = nullptr;
};
void SpriteLoadRequest_SetPageHooks(const SpritePageHooks& hooks);
