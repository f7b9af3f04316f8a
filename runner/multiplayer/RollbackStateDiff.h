// The report of where two saved states part, for a sync test's checksum mismatch: the first
// differing byte, the header, and instance by instance every field, the path block and every
// variable, following arrays, structs, methods and animation curves to any depth. The base state
// (saved first) comes first in every line. It changes nothing in the game. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

class CInstance;
class KZObjectBase;
struct RValue;

class RollbackStateDiff {
public:
    // Prints the whole report to the debug console.
    void Compare(const uint8_t* base, int32_t baseLength, const uint8_t* rollback, int32_t rollbackLength);

    void CompareInstances(int32_t position, CInstance* a, CInstance* b);
    void CompareValues(int32_t position, const char* name, const std::string& path, const RValue* a, const RValue* b);
    void CompareObjects(int32_t position, const char* name, const std::string& path, const RValue* a, const RValue* b);
    void CompareVarMaps(int32_t position, const char* name, const std::string& path, KZObjectBase* a, KZObjectBase* b);
    void CompareArrays(int32_t position, const char* name, const std::string& path, const RValue* a, const RValue* b);
    void CompareCurves(int32_t position, const char* name, const std::string& path, KZObjectBase* a, KZObjectBase* b);
    void CompareCurveChannels(int32_t position, const char* name, const std::string& path, KZObjectBase* a,
                              KZObjectBase* b);
    void CompareCurvePoints(int32_t position, const char* name, const std::string& path, KZObjectBase* a,
                            KZObjectBase* b);
    void CompareStrings(int32_t position, const char* name, const char* label, const char* a, const char* b);
    void CompareInts(int32_t position, const char* name, const char* label, int32_t a, int32_t b);
    void CompareFloats(int32_t position, const char* name, const char* label, float a, float b);
    void CompareWords(int32_t position, const char* name, const char* label, uint64_t a, uint64_t b);

private:
    // Every value record a comparison has met, of either state: a value reached twice (a struct
    // that holds itself, two paths to one value) is compared once.
    std::unordered_set<const RValue*> m_visited;
};
