// Asynchronous buffer saves and loads: buffer_save_async and buffer_load_async queue the work,
// optionally collected into a named group between buffer_async_group_begin and
// buffer_async_group_end, and the game later receives one save/load event (subtype 72) whose
// async_load map holds "id", "status" (1 success, 0 failure) and "error" (0).
//
// The work is an asynchronous request record (runner/run/AsyncCompletion.h): the poller does the
// file operations on the main thread in the pass that first visits the record and fires its event
// in the same pass. Saves copy their bytes when queued, so later changes to the buffer do not reach
// the file. A queued load holds its buffer (buffer_delete refuses it) until its event.
//
// Files land in the save area, in the folder of their group ("default" outside groups); loads look
// in the group's folder of the save area, then of the bundle, then for the plain name in both.
// Everything here runs on the main thread; the group state has no lock.
#pragma once
#include <cstdint>

#include "runner/run/AsyncCompletion.h"

// One queued file (a request's or a group's list, newest first).
struct AsyncFileNode {
    AsyncFileNode* next = nullptr;
    int32_t buffer = -1;       // the buffer loaded into (for a save: the buffer the bytes came from)
    char* name = nullptr;      // the name as the script gave it
    uint8_t* bytes = nullptr;  // a save's copied bytes; null for a load
    int32_t size = 0;          // save: bytes copied; load: bytes to take from the file (negative: all)
    int32_t offset = 0;        // save: the source offset; load: the destination offset
    void* userData = nullptr;  // for the callers' own completion callbacks
    bool skip = false;         // a load node passed over
};

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncProcessCallback process, AsyncFileNode* files, const char* groupName,
                                bool isSave, bool groupFlag, void* userPointer);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    AsyncFileNode* m_pFiles = nullptr;
    char* m_pGroupName = nullptr;
    bool m_IsSave = false;
    int32_t m_SaveStatus = 1;  // 0 once any file failed
    int32_t m_Error = 0;
    bool m_GroupFlag = false;
    bool m_GroupNameEmpty = false;
    void* m_pUserPointer = nullptr;
};

// Queue a save or a load; the request id, or -1 (errors are script errors; -1 also whenever the
// request joined an open group, whose id comes from buffer_async_group_end).
int32_t Buffer_SaveAsync(int32_t buffer, const char* name, int32_t offset, int32_t size, AsyncProcessCallback process,
                         void* userData, void* userPointer, bool joinGroup, const char* groupName);
int32_t Buffer_LoadAsync(int32_t buffer, const char* name, int32_t offset, int32_t size, AsyncProcessCallback process,
                         void* userData, void* userPointer, bool joinGroup, const char* groupName);
// Makes the record of a file list (takes the list); -1 after the bundle/save-area mix error.
int32_t Buffer_StartAsyncGroup(bool isSave, AsyncFileNode* files, const char* groupName, bool groupFlag,
                               AsyncProcessCallback process, void* userPointer, bool clearPending);
// The work callback of every such record, and the default process callback (subtype 72).
void AsyncSaveLoad_Work(HTTP_REQ_CONTEXT* record);
int32_t AsyncSaveLoad_Finish(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
// True while a group is open.
bool Buffer_InAsyncGroup();

// The group built-ins' operations; script errors as the texts say, results as the built-ins return.
void Buffer_AsyncGroupBegin(const char* name);
int32_t Buffer_AsyncGroupEnd();
// The option's result (1 for the text options, else 0).
int32_t Buffer_AsyncGroupOption(const char* option, const char* text, double number);
// The stored "accountindex" option (-1 after every successful group end).
int32_t Buffer_AsyncGroupAccountIndex();
// Closes any open group and frees its pending nodes (tests, game restart).
void Buffer_AsyncReset();
