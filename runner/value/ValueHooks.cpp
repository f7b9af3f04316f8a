/*
 * Defines the hook tables, which start out empty (null).
 */
#include "runner/value/ValueHooks.h"

ValueArrayHooks g_ValueArrayHooks = {};
ValueObjectHooks g_ValueObjectHooks = {};
AssetNameLookup g_AssetNameLookup = nullptr;
