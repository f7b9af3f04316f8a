// Particle systems on layers and across rooms, on the model layers of the fixture, and once on the
// runner's own room layers.
#include "ParticleFixture.h"
#include "runner/layer/Layer.h"
#include "runner/room/Room_Class.h"

using namespace parttest;

TEST_F(ParticleTest, ADepthChangeMovesTheSystemAtTheEndOfThePass)
{
    const int32_t ps = ParticleSystem_Create(-1, false);
    ASSERT_NE(LayerOf(ps), nullptr);
    EXPECT_TRUE(LayerOf(ps)->dynamic);
    EXPECT_EQ(LayerOf(ps)->depth, 0);
    const int32_t depthZero = LayerOf(ps)->id;
    ParticleSystem_SetDepth(ps, 100);
    ParticleSystem_SetDepth(ps, 100);  // queued once
    EXPECT_EQ(LayerOf(ps)->id, depthZero);
    ParticleSystem_ApplyPendingDepths();
    EXPECT_TRUE(LayerOf(ps)->dynamic);
    EXPECT_EQ(LayerOf(ps)->depth, 100);
    EXPECT_EQ(room.Layer(depthZero), nullptr);  // the emptied dynamic layer went
    EXPECT_EQ(ParticleSystem_GetLayer(ps), LayerOf(ps)->id);
    // A system destroyed while queued is not re-placed, nor is a new one in its slot.
    ParticleSystem_SetDepth(ps, 7);
    ParticleSystem_Destroy(ps);
    const int32_t again = ParticleSystem_Create(layers.MakeLayer(room, 55, "Top"), false);
    EXPECT_EQ(again, ps);
    ParticleSystem_ApplyPendingDepths();
    EXPECT_EQ(LayerOf(again)->name, "Top");
    // A layer given after a depth in the same pass is where the system stays; a depth given after
    // a layer moves it.
    const int32_t fx = layers.MakeLayer(room, 300, "Effects");
    ParticleSystem_SetDepth(again, 100);
    ParticleSystem_SetLayer(again, fx);
    ParticleSystem_ApplyPendingDepths();
    EXPECT_EQ(LayerOf(again)->id, fx);
    EXPECT_EQ(ParticleSystem_Get(again)->depth, 300.0f);
    ParticleSystem_SetDepth(again, 100);
    ParticleSystem_ApplyPendingDepths();
    EXPECT_TRUE(LayerOf(again)->dynamic);
    EXPECT_EQ(LayerOf(again)->depth, 100);
}

TEST_F(ParticleTest, ClearingPutsTheSystemBackAtDepthZero)
{
    const int32_t deep = layers.MakeLayer(room, 300, "Deep");
    const int32_t ps = ParticleSystem_Create(deep, false);
    EXPECT_EQ(ParticleSystem_Get(ps)->depth, 300.0f);
    const int32_t t = ParticleType_Create();
    ParticleSystem_CreateParticles(ps, 0, 0, t, 3);
    ParticleSystem_Position(ps, 9, 9);
    ParticleSystem_AutomaticDraw(ps, false);
    ParticleSystem_Reset(ps, true);
    const CParticleSystem* s = ParticleSystem_Get(ps);
    EXPECT_EQ(s->emitterCount, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(ps), 0);
    EXPECT_EQ(s->x, 0.0f);
    EXPECT_TRUE(s->automaticDraw);
    EXPECT_EQ(s->depth, 0.0f);
    EXPECT_TRUE(LayerOf(ps)->dynamic);
    EXPECT_EQ(LayerOf(ps)->depth, 0);
    EXPECT_EQ(room.ElementCount(deep), 0);
    EXPECT_EQ(ParticleEmitter_LiveCount(), 0);
}

TEST_F(ParticleTest, PersistentSystemsFollowTheRoomChange)
{
    const int32_t effects = layers.MakeLayer(room, 250, "Effects");
    const int32_t named = ParticleSystem_Create(effects, true);
    const int32_t dynamic = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(dynamic, 40);
    ParticleSystem_ApplyPendingDepths();
    const int32_t passing = ParticleSystem_Create(-1, false);
    const int32_t designed = layers.MakeLayer(room, 10, "Designed");
    const int32_t bound = ParticleSystem_Create(designed, false);
    const int32_t element = ParticleSystem_Get(bound)->elementId;

    ParticleSystem_RoomEnd();
    EXPECT_FALSE(ParticleSystem_Exists(passing));
    EXPECT_FALSE(ParticleSystem_Exists(bound));
    // The designed element stays with its room, unbound.
    ASSERT_NE(room.Element(element), nullptr);
    EXPECT_EQ(room.Element(element)->system, -1);
    EXPECT_EQ(room.ElementCount(effects), 0);
    EXPECT_EQ(ParticleSystem_Get(named)->elementId, -1);

    // A room with its own "Effects" layer.
    FakeRoom next;
    const int32_t theirs = layers.MakeLayer(next, -5, "EFFECTS");
    layers.current = &next;
    ParticleSystem_RoomStart();
    EXPECT_EQ(LayerOf(named)->id, theirs);
    EXPECT_TRUE(LayerOf(dynamic)->dynamic);
    EXPECT_EQ(LayerOf(dynamic)->depth, 40);

    // A room without one gets a new ordinary layer of that name (the name of the layer it stood on
    // last) at the system's depth.
    ParticleSystem_RoomEnd();
    FakeRoom bare;
    layers.current = &bare;
    ParticleSystem_RoomStart();
    ASSERT_NE(LayerOf(named), nullptr);
    EXPECT_EQ(LayerOf(named)->name, "EFFECTS");
    EXPECT_FALSE(LayerOf(named)->dynamic);
    EXPECT_EQ(LayerOf(named)->depth, 250);
    EXPECT_EQ(LayerOf(dynamic)->depth, 40);
    layers.current = &room;  // the rooms of this test go with it
}

TEST_F(ParticleTest, LayersThatAreMissingOrRefuse)
{
    const int32_t ps = ParticleSystem_Create(-1, false);
    const int32_t element = ParticleSystem_Get(ps)->elementId;
    layers.RemoveElement(FakeLayers::R(&room), element);
    EXPECT_EQ(ParticleSystem_GetLayer(ps), -1);
    EXPECT_EQ(ParticleSystem_GetLayer(99), -1);
    EXPECT_EQ(ParticleSystem_Create(424242, false), -1);
    const int32_t stubborn = layers.MakeLayer(room, 5, "Stubborn");
    room.Layer(stubborn)->refusesElements = true;
    const int32_t length = ParticleSystem_Count();
    EXPECT_EQ(ParticleSystem_Create(stubborn, false), -1);
    EXPECT_EQ(ParticleSystem_Count(), length);
    // A layer of another room: the system stays in the room being run, at its depth.
    FakeRoom other;
    const int32_t far = layers.MakeLayer(other, 77, "Far");
    layers.target = &other;
    const int32_t there = ParticleSystem_Create(far, false);
    EXPECT_EQ(LayerOf(there)->depth, 0);
    ParticleSystem_SetDepth(there, 12);
    ParticleSystem_ApplyPendingDepths();
    ParticleSystem_SetLayer(there, far);
    EXPECT_TRUE(LayerOf(there)->dynamic);
    EXPECT_EQ(LayerOf(there)->depth, 12);
    layers.target = nullptr;
    // A layer that refuses the element still gives its depth: the system goes to a dynamic layer
    // there.
    ParticleSystem_SetLayer(there, stubborn);
    EXPECT_TRUE(LayerOf(there)->dynamic);
    EXPECT_EQ(LayerOf(there)->depth, 5);
    EXPECT_EQ(ParticleSystem_Get(there)->depth, 5.0f);
    const int32_t ok = layers.MakeLayer(room, 33, "Ok");
    ParticleSystem_SetLayer(there, ok);
    EXPECT_EQ(LayerOf(there)->id, ok);
    EXPECT_EQ(ParticleSystem_Get(there)->depth, 33.0f);
}

TEST_F(ParticleTest, ElementsDesignedInARoomBindTheirSystem)
{
    const int32_t layer = layers.MakeLayer(room, 20, "Designed");
    const int32_t element = layers.AddElement(FakeLayers::R(&room), layer, -1);
    const int32_t ps = ParticleSystem_MakeForElement(layer, false, element, &room.Element(element)->system);
    EXPECT_EQ(room.Element(element)->system, ps);
    EXPECT_EQ(ParticleSystem_Get(ps)->elementId, element);
    EXPECT_EQ(ParticleSystem_Get(ps)->depth, 20.0f);
    EXPECT_EQ(ParticleSystem_GetLayer(ps), layer);
}

// The runner's own implementation: layers of a live room and their particle-system elements.
TEST_F(ParticleTest, TheRunnersRoomLayers)
{
    CRoom live;
    CRoom* saved = g_RunRoom;
    g_RunRoom = &live;
    Particle_SetLayers(Particle_RoomLayers());
    const int32_t ps = ParticleSystem_Create(-1, false);
    CLayer* layer = LayerManager::GetLayerFromID(&live, ParticleSystem_GetLayer(ps));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->dynamic);
    EXPECT_EQ(layer->depth, 0);
    // The element is the layer's own particle-system element, bound both ways.
    CLayerElementBase* element = LayerManager::GetElementFromID(&live, ParticleSystem_Get(ps)->elementId);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->type, kLayerElementParticle);
    EXPECT_EQ(static_cast<CLayerParticleElement*>(element)->ps, ps);
    ParticleSystem_SetDepth(ps, -300);
    ParticleSystem_ApplyPendingDepths();
    EXPECT_EQ(LayerManager::GetLayerFromID(&live, ParticleSystem_GetLayer(ps))->depth, -300);
    CLayer* named = LayerManager::AddLayer(&live, 15, "Sparks", kLayerKindRoom);
    ParticleSystem_SetLayer(ps, named->id);
    EXPECT_EQ(ParticleSystem_GetLayer(ps), named->id);
    // Effects at a depth share the first dynamic layer of that depth.
    Effect_CreateDepth(-300, kEffectRing, 0, 0, 1, 0xFFFFFF);
    Effect_CreateDepth(-300, kEffectRing, 0, 0, 1, 0xFFFFFF);
    int32_t dynamicAtDepth = 0, layerId = -1;
    for (CLayer* l = live.layers.first; l; l = l->next)
        if (l->dynamic && l->depth == -300) ++dynamicAtDepth, layerId = l->id;
    EXPECT_EQ(dynamicAtDepth, 1);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_LayerSystem(layerId)), 2);
    ParticleSystem_RoomEnd();
    EXPECT_FALSE(ParticleSystem_Exists(ps));
    Particle_FreeAll();
    Particle_SetLayers(&layers);
    g_RunRoom = saved;
}
