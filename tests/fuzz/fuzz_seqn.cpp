// Fuzz target for the SEQN chunk reader: the input is a whole data file; its SEQN chunk (found by a
// bounds-checked walk of the container) is handed to SEQN_Load with the input as the data image.
// Each sequence then has its objects listed and a few frames played: the head is stepped and
// wrapped by the sequence's loop mode and every parameter track is evaluated at it.
//
// Seeds are built with the data-file writer: on start-up, an empty generated corpus folder
// (".../corpus/seqn" among the arguments) is filled with writer-built files holding sequences.
#include <dirent.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runner/value/Error.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/run/Console.h"
#include "runner/datafile/DataFile.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/ParameterTrack.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceEvaluate.h"
#include "runner/sequence/SequenceInstance.h"
#include "runner/sequence/SequenceModule.h"
#include "tools/datawin/DataWinWriter.h"

namespace fuzz_seqn {

namespace {

DummyConsole s_quiet;
volatile float s_sink;

bool IsEmptyDir(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (!d) return false;
    bool empty = true;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) empty = false;
    closedir(d);
    return empty;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void MakeSeeds(const std::string& dir) {
    int n = 0;
    auto put = [&](const kztools::CGame& g) {
        std::vector<uint8_t> bytes = kztools::DataWin_BuildOrThrow(g);
        std::ofstream(dir + "/seed_" + std::to_string(n++) + ".win", std::ios::binary)
            .write((const char*)bytes.data(), (std::streamsize)bytes.size());
    };
    try {
        using namespace kztools;
        CGame g;
        g.rooms.resize(1);
        g.rooms[0].name = "rm";
        auto frame = [](float at, std::vector<SSeqKey> keys) {
            SSeqKeyframe f;
            f.position = at;
            f.length = 10;
            f.keys = std::move(keys);
            return f;
        };
        SSeqKey k;
        k.value = 1;
        SSeqKey real;
        real.real = 4;
        real.embeddedCurve = true;
        real.curve.channels.push_back({"c", 1, 4, {{0, 0}, {0.5f, 3}, {1, 1}}});
        SSeqKey msg;
        msg.messages = {"m"};
        SSeqKey moment;
        moment.eventName = "f";
        SSequence s;
        s.name = "a";
        s.loopMode = 2;
        s.messageKeyframes = {frame(59.9999f, {msg})};
        s.momentKeyframes = {frame(3, {moment})};
        SSeqTrack group;
        group.model = "GroupTrack";
        SSeqTrack pos;
        pos.model = "RealTrack";
        pos.name = "position";
        pos.tags = {{0, 1}, {1, 0}};
        pos.keyframes = {frame(0, {real}), frame(20, {real})};
        SSeqTrack inst;
        inst.model = "InstanceTrack";
        inst.keyframes = {frame(0, {k})};
        SSeqTrack nest;
        nest.model = "SequenceTrack";
        SSeqKey self;
        self.value = 0;
        nest.keyframes = {frame(0, {self})};
        group.subTracks = {pos, inst, nest};
        SSeqTrack colour;
        colour.model = "ColourTrack";
        SSeqKey c;
        c.colour = 0x80FF0000u;
        colour.keyframes = {frame(5, {c})};
        s.tracks = {group, colour};
        s.events = {{0, "f"}};
        SSequence other = s;
        other.loopMode = 1;
        other.length = 0;
        g.sequences = {s, other};
        put(g);
        g.sequences[0].loopMode = 0;
        g.sequences.pop_back();
        put(g);
    } catch (const std::exception&) {
        // Seeds are a help, not a need.
    }
}

// The SEQN chunk of a FORM container, or false.
bool FindSeqn(const uint8_t* data, size_t size, CChunk* out) {
    if (size < 8 || memcmp(data, "FORM", 4) != 0) return false;
    uint64_t pos = 8;
    while (pos + 8 <= size) {
        uint32_t length = ReadLE32(data + pos + 4);
        if (pos + 8 + length > size) return false;
        if (memcmp(data + pos, "SEQN", 4) == 0) {
            Chunk_SetTag(out, data + pos);
            out->data = const_cast<uint8_t*>(data) + pos + 8;
            out->size = length;
            out->fileOffset = (uint32_t)(pos + 8);
            return true;
        }
        pos += 8 + uint64_t(length);
    }
    return false;
}


// Evaluates every parameter track of a list and its sub-tracks at a head (depth-bounded by the
// reader, which refuses deeper nests).
float EvaluateParameters(CSequenceBaseTrack* first, float head, float length) {
    float sink = 0;
    for (CSequenceBaseTrack* t = first; t; t = t->next) {
        if (t->type == TRACK_TYPE_REAL || t->type == TRACK_TYPE_COLOUR) {
            auto* p = static_cast<CSequenceParameterTrack*>(t);
            for (int32_t row = 0; row < 4; ++row) {
                SequenceChannelValue v;
                if (p->GetChannelSource(row, head, length, &v)) sink += v.value + float(v.colour & 0xFF);
            }
        }
        sink += EvaluateParameters(t->firstSubTrack, head, length);
    }
    return sink;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    g_pErrorConsole = &s_quiet;
    g_pInfoConsole = &s_quiet;
    g_pDebugConsole = &s_quiet;
    VM_SetErrorHandler([](const char*) {});
    Variable_InitNameTables(0, 16);
    GC_Init();
    Sequence_Init();
    GC_InitGameRoots(KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false), false);
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        while (EndsWith(arg, "/")) arg.pop_back();
        if (EndsWith(arg, "corpus/seqn") && IsEmptyDir(arg)) MakeSeeds(arg);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (16u << 20)) return 0;
    DataFile_SetImageCopy(data, (uint32_t)size);
    CChunk chunk;
    if (FindSeqn(DataImage_Start(), DataImage_Size(), &chunk) && SEQN_Load(chunk)) {
        float sink = 0;
        for (int32_t i = 0; i < SequenceManager::Capacity(); ++i) {
            CSequence* s = SequenceManager::GetSequenceFromID(i);
            if (!s) continue;
            sink += float(SequenceManager::GetObjects(s).size());
            float head = 0, direction = 1;
            // The track evaluation into a sequence instance's nodes (no room: instance, sprite and
            // particle lookups find nothing).
            CSequenceInstance* inst = SequenceManager::CreateInstance();
            Matrix4x4 world;
            Matrix_Identity(&world);
            for (int frame = 0; frame < 4; ++frame) {
                bool finished = false, wrapped = false;
                const float previous = head;
                head += 7.5f * direction;
                Sequence_WrapHeadPosition(s, head, direction, finished, wrapped);
                sink += EvaluateParameters(s->firstTrack, head, s->length);
                SequencePathScope scope(s);
                SequenceManager::EvaluateTracks(nullptr, s, inst, &inst->rootNode, inst, world, nullptr, s->firstTrack, head,
                                                previous, direction, false);
                if (inst->rootNode) sink += inst->rootNode->matrix.m[12];
            }
            SequenceManager::DestroyInstance(inst);
        }
        s_sink = sink;
    }
    SequenceManager::FreeAll();
    AnimCurveManager::FreeAll();
    GC_Collect(4);
    Sequence_Init();
    DataImage_Clear();
    return 0;
}

}  // namespace fuzz_seqn
