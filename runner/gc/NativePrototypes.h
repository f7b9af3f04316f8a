// The shared prototypes of runner-backed classes (KZObjectBase::InitNativeClass) and the root
// "Object" prototype they link to.
#pragma once

class KZObjectBase;

// Links the class prototypes that were built before the root prototype existed (the collector's
// root-prototype service gave none) to root, which has just been made.
void KZObjectBase_LinkNativePrototypes(KZObjectBase* root);
