// The texture-load manager: the three request lists (textures, sprite images, texture groups) under
// "TextureLoadMutex", and the loading options (implicit loading, debug, background loading, the
// default sprite lent while a page loads).
//
// A texture request names a texture index; a synchronous request runs through its states inside one
// UpdateTextureRequest call, a queued one is appended to its list and advanced one state per frame
// by Update. Pages whose pixels lie in the data file are in place from the start; a page whose
// pixels live in a file of its own needs the file reading of the texture-group module: until that
// module supplies its steps (SetFileSteps), such a request ends with the record's load error -1.
//
// Workers (file completions, decode jobs) take the lock only to find their request by id. Sprite-image
// requests (SpriteLoadRequest.h) are advanced after the texture requests.
#pragma once
#include <cstdint>

class Mutex;
struct GPUTexture;
struct TextureRecord;
struct SpriteLoadRequest;

struct TextureLoadRequest {
  int32_t id = 0;
  int32_t textureIndex = -1;
  uint8_t alsoFetch = 0;  // create the device texture as soon as the image is in memory
  char* fileName = nullptr;  // owned
  uint8_t* fileData = nullptr;
  uint32_t fileSize = 0;
  uint8_t* pixels = nullptr;
  int32_t decodedWidth = 0, decodedHeight = 0;
  int32_t decoderKind = -1;  // -1 none yet, 1 PNG, 2 QOI-type, 3 GIF, 4 JPEG, 5 raw block
  int32_t state = 0;
  uint8_t cancelled = 0;
  TextureRecord* record = nullptr;
  GPUTexture* uploading = nullptr;  // a page being uploaded over several frames (not yet the record's)
  int32_t uploadedRows = 0;
  TextureLoadRequest* next = nullptr;
  TextureLoadRequest* previous = nullptr;
};

struct GroupLoadRequest {
  int32_t id = 0;
  int32_t group = -1;
  uint8_t alsoFetch = 0;
  int32_t state = 0;
  uint8_t cancelled = 0;
  GroupLoadRequest* next = nullptr;
  GroupLoadRequest* previous = nullptr;
};

template <class T>
struct RequestList {
  T* first = nullptr;
  T* last = nullptr;
  int32_t count = 0;
  void Append(T* r) {
    r->next = nullptr;
    r->previous = last;
    (last ? last->next : first) = r;
    last = r;
    ++count;
  }
  void Remove(T* r) {
    (r->previous ? r->previous->next : first) = r->next;
    (r->next ? r->next->previous : last) = r->previous;
    r->next = r->previous = nullptr;
    --count;
  }
};

// Texture request states (the file-reading and decoding states 2-6 are the texture-group module's).
// Workers change the state of a request in 2 or 4 only, with an atomic store after its data.
enum ETextureRequestState : int32_t {
  TEXREQ_RESOLVE = 0,
  TEXREQ_FIND = 1,
  TEXREQ_READING = 2,       // waiting for an asynchronous file read
  TEXREQ_DECODE = 3,        // the file is in memory: start its decode job
  TEXREQ_DECODING = 4,      // waiting for the decode job
  TEXREQ_CREATE = 5,        // make the texture from the file
  TEXREQ_CREATE_PIXELS = 6, // make the texture and its device texture from decoded pixels
  TEXREQ_FETCH = 7,
  TEXREQ_DONE = 8,
  TEXREQ_CANCELLED = 9,
  TEXREQ_ENDED = 10,
  TEXREQ_NO_RECORD = 11,
  TEXREQ_NO_FILE = 12,
  TEXREQ_NO_PIXELS = 13,
};

class TextureLoadManager {
 public:
  RequestList<TextureLoadRequest> textureRequests;
  RequestList<SpriteLoadRequest> spriteRequests;
  RequestList<GroupLoadRequest> groupRequests;
  // Requests cleared while a worker was reading or decoding for them: kept until the worker's
  // completion frees them (it may still be reading their file data).
  RequestList<TextureLoadRequest> orphanRequests;
  uint8_t implicitLoading = 1;  // `texturegroup_set_mode` sets it to the negation of its first argument
  uint8_t debug = 0;
  uint8_t asyncLoading = 1;
  int32_t defaultSprite = -1;
  // Raised by every Update: the steps that share a per-frame budget (page uploads) tell frames apart.
  uint32_t updateSerial = 0;
  Mutex* lock = nullptr;
  uint8_t initialised = 0;

  // Creates the lock once.
  void Init();
  void Lock();
  void Unlock();

  // True when the request ended with the texture in place. `queue`: append and run one state per
  // Update; otherwise run to the end here.
  bool UpdateTextureRequest(TextureLoadRequest* request, bool queue);
  // True unless the group request failed.
  bool UpdateGroupRequest(GroupLoadRequest* request, bool queue);
  // Once per frame before drawing: advances every queued request by one state; ended requests leave
  // their list and are deleted.
  void Update();
  // Under the lock: the queued texture request for an index whose also-fetch byte is 1, or null.
  TextureLoadRequest* FindTextureRequestFor(int textureIndex);
  // Under the lock: the id of the first queued group request of a group that is not cancelled (an
  // unloaded group is not "loading" until the next Update drops the request; with alsoFetch
  // non-zero, only one whose byte equals it), or -1.
  int32_t FindGroupRequest(int group, uint8_t alsoFetch);
  int32_t NextTextureRequestId();
  int32_t NextGroupRequestId();

  // Sprite-image requests (SpriteLoadRequest.cpp). With `queue` the request is counted and
  // appended (state 0 to 1) and later advanced one step per Update; without it, steps run until the
  // request reports an end. True when a finished request was reported.
  bool UpdateSpriteRequest(SpriteLoadRequest* request, bool queue);
  // The queued request with that id, or null (takes the lock; callers that store into the request
  // hold it around the call).
  SpriteLoadRequest* FindSpriteRequest(int32_t id);
  // Marks every queued request of the sprite cancelled (the sprite is being deleted).
  void CancelSpriteRequests(int32_t sprite);
  int32_t NextSpriteRequestId();

  // The texture-group module's steps: a texture request in state 1 whose record owns no texture,
  // and every group request state. Each returns false while the request is still under way.
  struct FileSteps {
    bool (*textureStep)(TextureLoadManager* manager, TextureLoadRequest* request, bool queue) = nullptr;
    bool (*groupStep)(TextureLoadManager* manager, GroupLoadRequest* request, bool queue, bool* result) = nullptr;
  };
  void SetFileSteps(const FileSteps& steps) { m_steps = steps; }

  // Frees every queued request (shutdown, tests); one a worker is busy for becomes an orphan.
  void Clear();

  // ---- texture groups (TextureGroupLoad.cpp) ----

  // Loads a dynamic group's pages (queued: one state per frame, the files read and decoded on
  // workers). A Default group is always loaded (true, with a console line); a group whose load is
  // still queued gives false.
  bool LoadGroup(int32_t group, bool alsoFetch, bool queue);
  // Cancels the group's queued requests and frees its pages' textures; false for a Default group.
  bool UnloadGroup(int32_t group);
  // Under the lock: the queued texture request with that id, or null.
  TextureLoadRequest* FindTextureRequest(int32_t id);
  void CancelTextureRequests(int32_t textureIndex, bool alsoGroup);
  void CancelGroupRequests(int32_t group, bool alsoTextures);
  // Completions on any thread: a file read (data malloc'd, taken over) and a decode job (pixels
  // malloc'd, taken over). Without a queued request of that id the block is freed.
  void OnFileLoaded(uint8_t* data, uint32_t size, int32_t requestId);
  void OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t requestId);

 private:
  bool StepTexture(TextureLoadRequest* r, bool queue, bool* ended);
  // One step of a sprite request; *ended once it reports its end (state 11).
  bool StepSprite(SpriteLoadRequest* r, bool* ended);
  void UpdateSpriteRequests();
  void ClearSpriteRequests();
  FileSteps m_steps;
  int32_t m_spriteCounter = 0;
  int32_t m_textureCounter = 0;
  int32_t m_groupCounter = 0;
};

TextureLoadManager& TextureLoadManager_Get();
