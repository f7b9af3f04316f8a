#include "runner/sequence/SequenceModule.h"
#include "runner/gc/GC.h"
#include "runner/run/RunModules.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceBase.h"
#include "runner/sequence/SequenceMaps.h"
#include "runner/sequence/SequenceProperties.h"
#include "runner/sequence/SequenceTracks.h"

void Sequence_Init()
{
    SequenceProperties_Reset();
    Struct_ResetPlainPrototype();
    AnimCurveManager::Reset();
    SequenceManager::Reset();
    Sequence_ResetTracks();
    SequencePathStack::Reset();
    g_GCServices.makePlainStruct = [](KZObjectBase* object) { Struct_MakePlain(object); };
    // Sequences go first: they hold the curves their keys name.
    Run_ModuleHooks().animCurvesFree = [] {
        SequenceManager::FreeAll();
        AnimCurveManager::FreeAll();
    };
}
