// Fuzz target for the data-structure text readers: the six containers, the three generations and
// the legacy value mode, the legacy map text, and deep nests of arrays. The first byte picks the
// reader (byte % 7: list, map, grid, queue, stack, priority, legacy map text; bit 7 the legacy
// flag); the rest is the stream (given to the reader as its hex text) or, for the legacy map text,
// the text itself. No input may crash or read out of bounds, and whatever a reader accepts must
// write a text that reads back to the same text (maps after one more pass: a repeated key of the
// legacy text is kept once by the stream reader).
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "runner/ds/DS.h"
#include "runner/ds/DS_Grid.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/ds/DS_Queues.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/Error.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace fuzz_ds_text {

namespace {

std::string ToHex(const uint8_t* p, size_t n)
{
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Reads text into a fresh container of the kind, writes it, and answers the text written (empty
// when the reader refused the input). *unstable is set when the written order depends on
// addresses (a map keyed by arrays hashes their addresses, which a new read changes).
template <class T, class Read> std::string Cycle(const std::string& text, Read&& read, bool* unstable)
{
    T* c = new T();
    std::string written;
    if (read(c, text.c_str())) {
        if constexpr (std::is_same_v<T, CDS_Map>)
            for (DSMapNode* n = c->FirstEntry(); n; n = c->After(n))
                if (n->key.Kind() == VALUE_ARRAY) *unstable = true;
        char* w = c->WriteToString();
        written = w;
        KZ_FREE(w);
    }
    delete c;
    return written;
}

// The first read uses the input's mode; what the writer made is read in the current mode.
template <class T, class First, class Again> void Check(const std::string& text, First&& first, Again&& again, int passes)
{
    bool unstable = false;
    std::string w = Cycle<T>(text, first, &unstable);
    if (w.empty()) return;
    for (int i = 1; i < passes; ++i) w = Cycle<T>(w, again, &unstable);
    const std::string back = Cycle<T>(w, again, &unstable);
    if (!unstable && back != w) {
        fprintf(stderr, "W=%s\nB=%s\n", w.c_str(), back.c_str());
        __builtin_trap();
    }
}

struct GridHolder : CDS_Grid {
    GridHolder() : CDS_Grid(0, 0) {}
};

void MakeSeeds(const std::string& folder)
{
    int n = 0;
    auto seed = [&](uint8_t selector, const std::string& hex) {
        std::vector<uint8_t> bytes = {selector};
        for (uint8_t b : FromHex(hex)) bytes.push_back(b);
        fuzzseeds::Write(folder + "/seed" + std::to_string(n++), bytes);
    };
    RValue nested;
    const RValue e = RValue();
    Array_SetElement(&nested, &e, nullptr, 0);
    for (int depth = 0; depth < 60; ++depth) {
        RValue outer;
        Array_SetElement(&outer, &nested, nullptr, 0);
        nested = outer;
    }
    RValue s, r, b;
    RValue_SetString(&s, "text");
    RValue_SetReal(&r, 2.5);
    RValue_SetBool(&b, true);
    CDS_List list;
    for (const RValue* v : {&s, &r, &b, &nested}) list.Add(v);
    char* t = list.WriteToString();
    seed(0, t);
    KZ_FREE(t);
    CDS_Map map;
    map.Add(&s, &r);
    map.Add(&r, &nested);
    t = map.WriteToString();
    seed(1, t);
    KZ_FREE(t);
    CDS_Grid grid(2, 2);
    grid.StoreCell(grid.Cell(1, 1), &s);
    t = grid.WriteToString();
    seed(2, t);
    KZ_FREE(t);
    CDS_Queue queue;
    queue.Enqueue(&s);
    queue.Enqueue(&r);
    RValue out;
    queue.Dequeue(&out);
    t = queue.WriteToString();
    seed(3, t);
    KZ_FREE(t);
    CDS_Stack stack;
    stack.Push(&b);
    t = stack.WriteToString();
    seed(4, t);
    KZ_FREE(t);
    CDS_Priority prio;
    prio.Add(&s, &r);
    t = prio.WriteToString();
    seed(5, t);
    KZ_FREE(t);
    // Arrays nested past the readers' bound: the writer leaves an empty array at the bound.
    RValue deep;
    Array_SetElement(&deep, &e, nullptr, 0);
    for (int depth = 0; depth < 70; ++depth) {
        RValue outer;
        Array_SetElement(&outer, &deep, nullptr, 0);
        deep = outer;
    }
    CDS_List deepList;
    deepList.Add(&deep);
    t = deepList.WriteToString();
    seed(0, t);
    KZ_FREE(t);
    // The older generations and the legacy mode (hand-made streams).
    seed(0, "2D010000020000000000000000000000000010400200000001000000010000000100000001000000");
    seed(0, "2E0100000100000002000000020000000100000000000000000000000000F03F00000000");
    seed(0x80, "2F01000001000000010000000000000000000000010000004100");
    const std::string legacy = "1:616263:3FF0000000000000,0:3FF:4000000000000000,3:6B:76";
    std::vector<uint8_t> bytes = {6};
    bytes.insert(bytes.end(), legacy.begin(), legacy.end());
    fuzzseeds::Write(folder + "/seed" + std::to_string(n++), bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    KZObjectBase* global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    fuzzseeds::FromArguments(*argc, *argv, "ds_text", MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16)) return 0;
    const uint8_t selector = data[0];
    const bool legacy = (selector & 0x80) != 0;
    const std::string hex = ToHex(data + 1, size - 1);
    auto reader = [](bool flag) {
        return [flag](auto* c, const char* t) { return c->ReadFromString(t, flag); };
    };
    auto mapReader = [](CDS_Map* c, const char* t) { return c->ReadFromString(t); };
    switch ((selector & 0x7F) % 7) {
    case 0:
        Check<CDS_List>(hex, reader(legacy), reader(false), 1);
        break;
    case 1:
        Check<CDS_Map>(hex, mapReader, mapReader, 1);
        break;
    case 2:
        Check<GridHolder>(hex, reader(legacy), reader(false), 1);
        break;
    case 3:
        Check<CDS_Queue>(hex, reader(legacy), reader(false), 1);
        break;
    case 4:
        Check<CDS_Stack>(hex, reader(legacy), reader(false), 1);
        break;
    case 5:
        Check<CDS_Priority>(hex, reader(legacy), reader(false), 1);
        break;
    default: {
        std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        const size_t zero = text.find('\0');
        if (zero != std::string::npos) text.resize(zero);
        Check<CDS_Map>(text, mapReader, mapReader, 2);
        break;
    }
    }
    static int runs = 0;
    if (++runs % 512 == 0) GC_CollectAll();
    return 0;
}

}  // namespace fuzz_ds_text
