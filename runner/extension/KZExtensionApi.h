/* The interface between the runner and a native extension library.
 *
 * Self-contained: a third-party library includes this header alone (C or C++).
 *
 * Protocol
 *  - The runner loads a library named by an extension package from the game's own folder.
 *  - It then looks up the plain C symbol `KZExtensionInitialise` and, when present, calls it once
 *    with the address of a KZRunnerInterface and the table's size in bytes (800). The table lives
 *    only for that call: keep a copy (memcpy) if you need it later. The result is ignored.
 *  - When a function whose name contains "RegisterCallbacks" (case-sensitive, anywhere in the
 *    name) is defined (declared in the package or given to external_define), the runner calls it
 *    at once, and again at every later definition, with four routine pointers, in order:
 *    post a map event, create a map from pairs, add a number to a map, add a text to a map.
 *  - Package functions are plain C symbols. Up to 4 parameters may mix double and const char*
 *    (text); 5 to 16 parameters must all be double. Results are double or const char* (the runner
 *    copies a returned text at once).
 *  - A slot whose service this runner does not provide is null: test a slot before calling it.
 *  - Maps and lists are named by their plain indices (the handle's slot). The map and list slots
 *    take the runner's data-structure lock themselves, so a library's own threads may call them;
 *    a slot given a map or list that does not exist does nothing (and answers false or -1).
 */
#ifndef KZ_EXTENSION_API_H
#define KZ_EXTENSION_API_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A script value (16 bytes), passed by pointer only. */
struct RValue;
/* An instance, passed by pointer only. */
struct KZExtInstance;
/* A buffer, passed by pointer only. */
struct KZExtBuffer;

typedef void (*KZExtAsyncPostMap)(int32_t mapIndex, int32_t eventSubtype);
typedef int32_t (*KZExtMapCreateFromPairs)(int32_t count, ...);
typedef bool (*KZExtMapAddNumber)(int32_t mapIndex, const char* key, double value);
typedef bool (*KZExtMapAddString)(int32_t mapIndex, const char* key, const char* value);
/* A finished HTTP GET as the sprite-download routines (slots 36, 37) take it: an extension that
 * downloads an image itself fills one and passes it with the record slot 38 gave it. Given to
 * slot 33 as its process and clean-up routines (user data: the record of slot 38), the two take
 * the request record the runner hands them instead. */
typedef struct KZHttpResult {
    const char* url;
    int32_t httpStatus;
    int32_t size;          /* bytes of the body */
    const uint8_t* data;   /* the body, or NULL when none arrived */
    void* userData;        /* the record of slot 38 */
} KZHttpResult;

/* "RegisterCallbacks" receives these four pointers as plain addresses. */
typedef void (*KZExtRegisterCallbacks)(void* postMapEvent, void* mapCreateFromPairs, void* mapAddNumber, void* mapAddString);

/* The table: 100 entries of 8 bytes. Slots 54 and 55 are data pointers; the rest are routines. */
typedef struct KZRunnerInterface {
    void (*DebugConsoleOutput)(const char* format, ...);                     /* 0 error console, 1024 bytes */
    void (*ReleaseConsoleOutput)(const char* format, ...);                   /* 1 info console, any length */
    void (*ShowMessage)(const char* text);                                   /* 2 */
    void (*RaiseError)(const char* format, ...);                                /* 3 runtime error report */
    void* (*Alloc)(int size);                                              /* 4 */
    void* (*Realloc)(void* p, int size);                                   /* 5 */
    void (*Free)(const void* p);                                           /* 6 */
    const char* (*StrDup)(const char* text);                               /* 7 */
    bool (*ArgBool)(struct RValue* args, int i);                           /* 8 */
    float (*ArgFloat)(struct RValue* args, int i);                         /* 9 */
    double (*ArgReal)(struct RValue* args, int i);                         /* 10 */
    int32_t (*ArgInt32)(struct RValue* args, int i);                       /* 11 */
    uint32_t (*ArgUint32)(struct RValue* args, int i);                     /* 12 */
    int64_t (*ArgInt64)(struct RValue* args, int i);                       /* 13 */
    void* (*ArgPtr)(struct RValue* args, int i);                           /* 14 */
    intptr_t (*ArgPtrOrInt)(struct RValue* args, int i);                   /* 15 */
    const char* (*ArgString)(struct RValue* args, int i);                  /* 16 */
    bool (*ValueToBool)(const struct RValue* v);                             /* 17 */
    double (*ValueAsReal)(const struct RValue* v);                           /* 18 */
    void* (*ValueToPointer)(const struct RValue* v);                             /* 19 */
    int64_t (*ValueToInt64)(const struct RValue* v);                         /* 20 */
    int32_t (*ValueToInt32)(const struct RValue* v);                         /* 21 */
    uint32_t (*ValueHash32)(const struct RValue* v);                         /* 22 */
    void (*ArraySetElement)(struct RValue* array, struct RValue* value, struct KZExtInstance* self, int index); /* 23 */
    bool (*ArrayGetElement)(struct RValue* out, struct RValue* array, struct KZExtInstance* self, int index,
                       bool byReference, bool grow);                         /* 24 */
    void (*ValueAssign)(struct RValue* dest, const struct RValue* source);   /* 25 */
    int (*ValueKind)(const struct RValue* v);                              /* 26 */
    int (*ValueRelease)(struct RValue* v);                                    /* 27 */
    void (*ValueSetString)(struct RValue* v, const char* text);              /* 28 */
    void (*ValueSetRealArray)(struct RValue* v, int count, const double* reals); /* 29 */
    int (*Script_Find_Id)(const char* name);                                 /* 30 */
    bool (*Script_Perform)(int index, struct KZExtInstance* self, struct KZExtInstance* other, int argc,
                           struct RValue* result, struct RValue* args);      /* 31 */
    bool (*Code_Function_Find)(const char* name, int* outIndex);             /* 32 */
    void* HTTP_Get;                                                          /* 33 */
    void* HTTP_Post;                                                         /* 34 */
    void* HTTP_Request;                                                      /* 35 */
    /* 36: decodes a downloaded image into the sprite of the record (HTTP status 200 and a body) and
     * answers 60 with a new map {"filename", "id", "http_status", "status"} in *outMap; the caller
     * posts it as the image-loaded event (slot 45). */
    int32_t (*AsyncSpriteAdd)(const KZHttpResult* request, void* userData, int32_t* outMap);
    void (*AsyncSpriteCleanup)(const KZHttpResult* request);                /* 37 frees request->userData */
    /* 38: a new empty sprite (its index in *outIndex) and the record slots 36 and 37 take;
     * flags: bit 0 precise masks, 1 remove the background, 2 smooth edges. */
    void* (*AddSpriteQueue)(int32_t* outIndex, int32_t xOrigin, int32_t yOrigin, int32_t imageCount, int32_t flags);
    int64_t (*Timing_Time)(void);                                            /* 39 microseconds */
    void (*Timing_Sleep)(int64_t microseconds);                              /* 40 */
    void* (*MutexCreate)(const char* name);                                /* 41 */
    void (*MutexDestroy)(void* mutex);                                     /* 42 */
    void (*MutexLock)(void* mutex);                                        /* 43 */
    void (*MutexUnlock)(void* mutex);                                      /* 44 */
    void* AsyncPostMap;                                         /* 45 */
    void* AsyncPostMapWithBuffer;                                /* 46 */
    int32_t (*MapCreateFromPairs)(int32_t count, ...);                       /* 47 count triples: key, double, text or NULL */
    bool (*MapAddNumber)(int32_t map, const char* key, double value);        /* 48 */
    bool (*DsMapAddString)(int32_t map, const char* key, const char* value); /* 49 */
    bool (*DsMapAddInt64)(int32_t map, const char* key, int64_t value);      /* 50 false when the key exists */
    bool (*BufferGetContent)(int index, void** data, int* size);             /* 51 used bytes, a copy (free with Free) */
    int (*BufferWriteContent)(int index, int offset, const void* source, int size, bool grow, bool wrap); /* 52 */
    int (*CreateBuffer)(int size, int type, int alignment);                  /* 53 buffer index */
    volatile int32_t* pLiveConnection;                                       /* 54 data */
    int32_t* pHTTP_ID;                                                       /* 55 data */
    int32_t (*DsListCreate)(void);                                           /* 56 list index */
    void (*DsMapAddList)(int32_t map, const char* key, int32_t list);        /* 57 nested: the map owns it */
    void (*DsListAddMap)(int32_t list, int32_t map);                         /* 58 nested: the list owns it */
    void (*DsMapClear)(int32_t map);                                         /* 59 destroys nested ones */
    void (*DsListClear)(int32_t list);                                       /* 60 destroys nested ones */
    bool (*BundleFileExists)(const char* name);                              /* 61 */
    bool (*BundleFileName)(char* out, int outSize, const char* name);        /* 62 resolved for reading */
    bool (*SaveFileExists)(const char* name);                                /* 63 */
    bool (*SaveFileName)(char* out, int outSize, const char* name);          /* 64 resolved for writing */
    bool (*Base64Encode)(const void* source, size_t length, void* out, size_t outSize); /* 65 */
    void (*DsListAddInt64)(int32_t list, int64_t value);                     /* 66 */
    bool (*AddDirectoryToBundleWhitelist)(const char* path);                 /* 67 */
    bool (*AddFileToBundleWhitelist)(const char* path);                      /* 68 */
    bool (*AddDirectoryToSaveWhitelist)(const char* path);                   /* 69 */
    bool (*AddFileToSaveWhitelist)(const char* path);                        /* 70 */
    const char* (*ValueKindName)(const struct RValue* v);                 /* 71 */
    bool (*DsMapAddBool)(int32_t map, const char* key, bool value);          /* 72 false for no map */
    void (*DsMapAddRValue)(int32_t map, const char* key, const struct RValue* value); /* 73 a copy */
    void (*DestroyDsMap)(int32_t map);                                       /* 74 */
    void (*StructCreate)(struct RValue* v);                                  /* 75 */
    void (*StructAddBool)(struct RValue* s, const char* name, bool value);   /* 76 */
    void (*StructAddDouble)(struct RValue* s, const char* name, double value); /* 77 */
    void (*StructAddInt)(struct RValue* s, const char* name, int value);     /* 78 */
    void (*StructAddValue)(struct RValue* s, const char* name, struct RValue* value); /* 79 */
    void (*StructAddString)(struct RValue* s, const char* name, const char* value); /* 80 */
    bool (*WhitelistIsDirectoryIn)(const char* path);                        /* 81 read list, folder entries */
    bool (*WhiteListIsFilenameIn)(const char* path);                         /* 82 write list */
    const char* (*WhiteListAddTo)(const char* path, bool isFolder);          /* 83 read list */
    bool (*DirExists)(const char* path);                                     /* 84 */
    struct KZExtBuffer* (*BufferFromIndex)(int index);                       /* 85 null when none */
    int32_t (*BufferTell)(struct KZExtBuffer* buffer);                       /* 86 seek position */
    void* (*BufferGet)(struct KZExtBuffer* buffer);                          /* 87 data address */
    const char* (*FilePrePend)(void);                                        /* 88 save-area folder */
    void (*StructAddInt32)(struct RValue* s, const char* name, int32_t value); /* 89 */
    void (*StructAddInt64)(struct RValue* s, const char* name, int64_t value); /* 90 */
    struct RValue* (*StructGetMember)(struct RValue* s, const char* name);   /* 91 */
    int (*StructGetKeys)(struct RValue* s, const char** names, int* count);  /* 92 */
    struct RValue* (*ArgStruct)(struct RValue* args, int i);               /* 93 */
    void (*ExtOptionGetValue)(struct RValue* out, const char* package, const char* option); /* 94 */
    const char* (*ExtOptionGetString)(const char* package, const char* option); /* 95 */
    double (*ExtOptionGetReal)(const char* package, const char* option);        /* 96 */
    bool (*RunningFromEditor)(void);                                          /* 97 */
    int (*ArrayLength)(struct RValue* v);                               /* 98 */
    const char* (*ExtVersion)(const char* package);                       /* 99 */
} KZRunnerInterface;

/* The entry point a library may export (plain C name). */
typedef void (*KZExtensionInitialiseFn)(const KZRunnerInterface* table, size_t size);
#define KZ_EXTENSION_INITIALISE_NAME "KZExtensionInitialise"
#define KZ_REGISTER_CALLBACKS_NAME "RegisterCallbacks"

#ifdef __cplusplus
}  /* extern "C" */
static_assert(sizeof(KZRunnerInterface) == 800, "the runner interface is 100 slots of 8 bytes");
#endif

#endif /* KZ_EXTENSION_API_H */
