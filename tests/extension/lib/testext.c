/* A native extension used by the extension tests. Written in C against the public header alone,
 * to show that a third-party library needs nothing else. It records what the runner handed it so
 * the tests can read it back through the query functions at the end. */
#include <stdio.h>
#include <string.h>

#include "runner/extension/KZExtensionApi.h"

#define EXPORT __attribute__((visibility("default")))

static KZRunnerInterface g_table;
static size_t g_tableSize;
static int g_initCalls;
static int g_registerCalls;
static void* g_callbacks[4];
static int g_containsCalls;
static int g_extInit, g_extFinal;
static int g_foundIndex = -2;
static char g_option[64];
static char g_text[128];

EXPORT void KZExtensionInitialise(const KZRunnerInterface* table, size_t size)
{
    memcpy(&g_table, table, sizeof g_table);
    g_tableSize = size;
    ++g_initCalls;
    /* Call back into the runner: the console, the function lookup and an option of our package. */
    if (g_table.ReleaseConsoleOutput) g_table.ReleaseConsoleOutput("testext: initialised with %d bytes\n", (int)size);
    if (g_table.Code_Function_Find) g_table.Code_Function_Find("external_call", &g_foundIndex);
    if (g_table.ExtOptionGetString) {
        const char* s = g_table.ExtOptionGetString("TestExt", "greeting");
        snprintf(g_option, sizeof g_option, "%s", s ? s : "(null)");
        if (s && g_table.Free) g_table.Free(s);
    }
}

EXPORT void RegisterCallbacks(void* a, void* b, void* c, void* d)
{
    ++g_registerCalls;
    g_callbacks[0] = a;
    g_callbacks[1] = b;
    g_callbacks[2] = c;
    g_callbacks[3] = d;
}

/* Its name contains "RegisterCallbacks" in its middle: it is a registrar too. */
static void* g_containsCallbacks[4];
EXPORT void MyRegisterCallbacksHelper(void* a, void* b, void* c, void* d)
{
    ++g_containsCalls;
    g_containsCallbacks[0] = a;
    g_containsCallbacks[1] = b;
    g_containsCallbacks[2] = c;
    g_containsCallbacks[3] = d;
}

EXPORT double ext_init(void) { return ++g_extInit; }
EXPORT double ext_final(void) { return ++g_extFinal; }

EXPORT double mix4(double a, const char* s, double b, const char* t)
{
    return a + (double)strlen(s) * 10 + b * 100 + (double)strlen(t) * 1000;
}

EXPORT double text_first(const char* s, double a) { return (double)strlen(s) + a; }

EXPORT const char* concat(const char* a, double n)
{
    snprintf(g_text, sizeof g_text, "%s:%g", a, n);
    return g_text;
}

EXPORT const char* null_text(void) { return NULL; }

EXPORT double sum16(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                    double j, double k, double l, double m, double n, double o, double p)
{
    return a + b * 2 + c * 3 + d * 4 + e * 5 + f * 6 + g * 7 + h * 8 + i * 9 + j * 10 + k * 11 + l * 12 + m * 13 +
           n * 14 + o * 15 + p * 16;
}

EXPORT double sum6(double a, double b, double c, double d, double e, double f) { return a + b + c + d + e + f; }

/* The runner form: the built-in signature, any argument count. */
EXPORT void KZBuiltin_argcount(struct RValue* result, void* self, void* other, int argc, struct RValue* args)
{
    (void)self;
    (void)other;
    (void)args;
    if (g_table.ValueSetString) {
        char buf[32];
        snprintf(buf, sizeof buf, "argc=%d", argc);
        g_table.ValueSetString(result, buf);
    }
}

static char g_preArg[64];
/* The pre-graphics hook: one text argument. */
EXPORT void PreGraphicsInitialisation(const char* arg) { snprintf(g_preArg, sizeof g_preArg, "%s", arg); }

/* Queries for the tests. */
EXPORT const char* testext_pre_arg(void) { return g_preArg; }
EXPORT int testext_init_calls(void) { return g_initCalls; }
EXPORT size_t testext_table_size(void) { return g_tableSize; }
EXPORT int testext_register_calls(void) { return g_registerCalls; }
EXPORT void* testext_callback(int i) { return i >= 0 && i < 4 ? g_callbacks[i] : NULL; }
EXPORT int testext_contains_calls(void) { return g_containsCalls; }
EXPORT void* testext_contains_callback(int i) { return i >= 0 && i < 4 ? g_containsCallbacks[i] : NULL; }
EXPORT int testext_found_index(void) { return g_foundIndex; }
EXPORT const char* testext_option(void) { return g_option; }
EXPORT int testext_ext_init(void) { return g_extInit; }
EXPORT int testext_ext_final(void) { return g_extFinal; }
EXPORT const KZRunnerInterface* testext_table(void) { return &g_table; }

/* Delivers an image the library fetched itself into a new sprite of two frames through slots 38, 36
 * and 37: answers the sprite index (-2 without the slots); the event subtype and the map index go to
 * *subtype and *map. */
EXPORT int testext_deliver_sprite(const uint8_t* bytes, int size, int httpStatus, int* subtype, int* map)
{
    int index = -1;
    if (!g_table.AddSpriteQueue || !g_table.AsyncSpriteAdd || !g_table.AsyncSpriteCleanup) return -2;
    void* record = g_table.AddSpriteQueue(&index, 1, 2, 2, 0);
    KZHttpResult r = {"ext://sprite", httpStatus, size, bytes, record};
    *map = -1;
    *subtype = g_table.AsyncSpriteAdd(&r, record, map);
    g_table.AsyncSpriteCleanup(&r);
    return index;
}

/* Builds containers through the map and list slots: a map {"id": 3, "status": "ok", "name": "ext",
 * "big": 2^40, "flag": true, "items": list [7, map {"k": 1}]}. Answers the map index; the list's index in
 * *list and the nested map's in *child. */
EXPORT int testext_build_ds(int* list, int* child)
{
    if (!g_table.MapCreateFromPairs || !g_table.DsListCreate) return -2;
    int m = g_table.MapCreateFromPairs(2, "id", 3.0, (const char*)NULL, "status", 0.0, "ok");
    g_table.DsMapAddString(m, "name", "ext");
    g_table.DsMapAddInt64(m, "big", (int64_t)1 << 40);
    g_table.DsMapAddBool(m, "flag", true);
    g_table.MapAddNumber(m, "id", 99.0); /* present: the first value stays */
    *list = g_table.DsListCreate();
    g_table.DsListAddInt64(*list, 7);
    *child = g_table.MapCreateFromPairs(1, "k", 1.0, (const char*)NULL);
    g_table.DsListAddMap(*list, *child);
    g_table.DsMapAddList(m, "items", *list);
    return m;
}
