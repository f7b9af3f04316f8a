// Skeleton animation built-ins: tracks, frames and positions, skins, attachments (also made from
// sprite frames), slot colours, bone data and state, bounds, listing a skeleton's names into
// ds_lists and drawing skeletons directly. Most act on the calling instance's skeleton state and
// refuse to run outside an instance.
#pragma once
#include "runner/function/FunctionTable.h"

KZ_BUILTIN(F_SkeletonAnimationSet);
KZ_BUILTIN(F_SkeletonAnimationSetExt);
KZ_BUILTIN(F_SkeletonAnimationGet);
KZ_BUILTIN(F_SkeletonAnimationGetExt);
KZ_BUILTIN(F_SkeletonAnimationClear);
KZ_BUILTIN(F_SkeletonAnimationMix);
KZ_BUILTIN(F_SkeletonAnimationGetFrame);
KZ_BUILTIN(F_SkeletonAnimationSetFrame);
KZ_BUILTIN(F_SkeletonAnimationGetPosition);
KZ_BUILTIN(F_SkeletonAnimationSetPosition);
KZ_BUILTIN(F_SkeletonAnimationIsFinished);
KZ_BUILTIN(F_SkeletonAnimationIsLooping);
KZ_BUILTIN(F_SkeletonAnimationGetDuration);
KZ_BUILTIN(F_SkeletonAnimationGetFrames);
KZ_BUILTIN(F_SkeletonAnimationGetEventFrames);
KZ_BUILTIN(F_SkeletonSkinSet);
KZ_BUILTIN(F_SkeletonSkinGet);
KZ_BUILTIN(F_SkeletonSkinCreate);
KZ_BUILTIN(F_SkeletonAttachmentSet);
KZ_BUILTIN(F_SkeletonAttachmentGet);
KZ_BUILTIN(F_SkeletonAttachmentExists);
KZ_BUILTIN(F_SkeletonAttachmentCreate);
KZ_BUILTIN(F_SkeletonAttachmentCreateColour);
KZ_BUILTIN(F_SkeletonAttachmentReplace);
KZ_BUILTIN(F_SkeletonAttachmentReplaceColour);
KZ_BUILTIN(F_SkeletonAttachmentDestroy);
KZ_BUILTIN(F_SkeletonSlotColourSet);
KZ_BUILTIN(F_SkeletonSlotColourGet);
KZ_BUILTIN(F_SkeletonSlotAlphaGet);
KZ_BUILTIN(F_SkeletonSlotDataInstance);
KZ_BUILTIN(F_SkeletonBoneDataGet);
KZ_BUILTIN(F_SkeletonBoneDataSet);
KZ_BUILTIN(F_SkeletonBoneStateGet);
KZ_BUILTIN(F_SkeletonBoneStateSet);
KZ_BUILTIN(F_SkeletonCollisionDrawSet);
KZ_BUILTIN(F_SkeletonGetNumBounds);
KZ_BUILTIN(F_SkeletonGetMinMax);
KZ_BUILTIN(F_SkeletonGetBounds);
KZ_BUILTIN(F_SkeletonFindSlot);
KZ_BUILTIN(F_SkeletonAnimationList);
KZ_BUILTIN(F_SkeletonSkinList);
KZ_BUILTIN(F_SkeletonBoneList);
KZ_BUILTIN(F_SkeletonSlotList);
KZ_BUILTIN(F_SkeletonSlotData);
KZ_BUILTIN(F_DrawSkeleton);
KZ_BUILTIN(F_DrawSkeletonTime);
KZ_BUILTIN(F_DrawSkeletonCollision);
KZ_BUILTIN(F_DrawSkeletonInstance);
