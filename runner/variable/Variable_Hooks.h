// What the built-in variables need of modules that own the state they read: sprites, instance
// geometry, physics, room layers, the drawing of views, audio, rollback multiplayer and the live
// wallpaper. Each owner installs its members when it starts; a member left null gives the value the
// variable has when the owner has nothing to say (no such sprite, no body, no layer, not running).
// The variables themselves (their formulas, conversions, checks and messages) live here; only the
// owner's raw state goes through a hook.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "runner/value/RValue.h"

class CInstance;
class CPhysicsObject;
class CRoom;
class KZObjectBase;

// The fields of a physics body the variables read (world units, radians).
struct BuiltinPhysicsBody {
    int32_t type = 0;         // 0 static, 1 kinematic, 2 dynamic
    bool awake = false;
    bool bullet = false;
    bool fixedRotation = false;
    bool active = false;
    float x = 0, y = 0, angle = 0;
    float localCentreX = 0, localCentreY = 0;
    float worldCentreX = 0, worldCentreY = 0;
    float velocityX = 0, velocityY = 0, angularVelocity = 0;
    float mass = 0, inertia = 0;  // inertia: about the centre of mass
    float linearDamping = 0, angularDamping = 0;
    float previousX = 0, previousY = 0;  // the physics object's previous position
};

struct BuiltinVariableHooks {
    // ---- sprites ----
    // An existing sprite's width, height and origin; false when the sprite does not exist.
    bool (*spriteSize)(int32_t sprite, float* width, float* height, float* originX, float* originY) = nullptr;

    // ---- instance geometry ----
    // Recomputes a stale bounding box (the bbox_ variables call it while the stale flag is set).
    void (*computeBoundingBox)(CInstance* instance) = nullptr;

    // ---- physics (bodies belong to the physics module; the room's world scale comes from the
    //      instance services' physicsWorld) ----
    bool (*readBody)(CPhysicsObject* body, BuiltinPhysicsBody* out) = nullptr;
    void (*setRotation)(CPhysicsObject* body, float degrees) = nullptr;
    void (*setAngularVelocity)(CPhysicsObject* body, float degreesPerSecond) = nullptr;
    void (*setPosition)(CPhysicsObject* body, float x, float y) = nullptr;          // world units
    void (*setLinearVelocity)(CPhysicsObject* body, float vx, float vy) = nullptr;  // world units
    void (*setAngularDamping)(CPhysicsObject* body, float value) = nullptr;
    void (*setLinearDamping)(CPhysicsObject* body, float value) = nullptr;
    void (*setBullet)(CPhysicsObject* body, bool on) = nullptr;
    void (*setFixedRotation)(CPhysicsObject* body, bool on) = nullptr;
    void (*setActive)(CPhysicsObject* body, bool on) = nullptr;
    // The points of the world's current contact for this instance (room units).
    int32_t (*contactCount)(CRoom* room, CInstance* instance) = nullptr;
    bool (*contactPoint)(CRoom* room, CInstance* instance, int32_t i, float* x, float* y) = nullptr;
    bool (*contactNormal)(CRoom* room, CInstance* instance, int32_t i, float* x, float* y) = nullptr;

    // ---- room layers ----
    // The current room's layer of that id: false when none; *dynamic: a layer the runner made for
    // a depth; *type: its kind (2 and 4 are UI layers).
    bool (*findLayer)(CRoom* room, int32_t layerId, bool* dynamic, int32_t* type) = nullptr;
    // Takes the instance off its layer (clears its layer id and layer flags).
    void (*removeFromLayer)(CRoom* room, CInstance* instance) = nullptr;
    // Puts the instance on the layer (sets its layer flags and takes over the layer's depth).
    void (*addToLayer)(CRoom* room, CInstance* instance, int32_t layerId) = nullptr;

    // ---- drawing ----
    // The index of the view being drawn.
    int32_t (*currentView)() = nullptr;

    // ---- audio ----
    // The main audio bus struct (kept alive by the audio module), or null without audio.
    KZObjectBase* (*mainBus)() = nullptr;

    // ---- rollback multiplayer ----
    int64_t (*rollbackCurrentFrame)() = nullptr;
    int64_t (*rollbackConfirmedFrame)() = nullptr;  // -1 without a session
    int64_t (*rollbackEventId)() = nullptr;
    KZObjectBase* (*rollbackEventParam)() = nullptr;
    bool (*rollbackRunning)() = nullptr;
    const char* (*rollbackApiHost)() = nullptr;

    // ---- live wallpaper ----
    // The current settings struct and the subscription data; false while there is none.
    bool (*wallpaperConfig)(RValue* out) = nullptr;
    bool (*wallpaperSubscriptionData)(RValue* out) = nullptr;
};

// The installed hooks (all null at start).
BuiltinVariableHooks& Variable_BuiltIn_Hooks();

// The default API host of the online service (the production host) when the rollback module
// gives none. No online service is configured in this build, so the default is a name under the
// reserved ".invalid" domain that can never resolve; a deployment sets its own host.
constexpr const char* kRollbackDefaultApiHost = "api.online-service.invalid";

// Linux values of the platform variables: os_type 6 (Linux), os_device -1, os_version the
// kernel's major << 16 | minor (-1 when unknown), os_browser -1 (not a browser).
constexpr int32_t kOsTypeLinux = 6;
double Variable_BuiltIn_OsVersion();
// "6.1.0-13-amd64" -> 6 << 16 | 1; -1 when the text has no major.minor.
double Variable_BuiltIn_ParseKernelVersion(const char* release);

// The late registrations (read-only, after the global group): os_*, browser_*, rollback_*,
// wallpaper_*.
void Variable_BuiltIn_AddLate();
