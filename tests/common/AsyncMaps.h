// Reading the maps of asynchronous events in tests: a map's entries as texts (numbers as "%g"),
// in the map's own order, so an event's async_load can be compared with a literal table.
#pragma once
#include <cstdio>
#include <map>
#include <string>

#include "runner/ds/DS.h"
#include "runner/ds/DS_Map.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"

namespace async_maps {

inline std::string ValueText(const RValue& v)
{
    if (RValue_Kind(&v) == VALUE_STRING) return RValue_StringOrEmpty(&v);
    char text[64];
    std::snprintf(text, sizeof text, "%g", RValue_AsReal(&v));
    return text;
}

// Every key and value of a live map; empty for a missing one.
inline std::map<std::string, std::string> Contents(int32_t index)
{
    std::map<std::string, std::string> out;
    DSLockScope hold;
    const CDS_Map* m = DS_GetMap(index);
    if (!m) return out;
    for (const DSMapNode* n = m->FirstEntry(); n; n = m->After(n)) out[ValueText(n->key)] = ValueText(n->value);
    return out;
}

}  // namespace async_maps
