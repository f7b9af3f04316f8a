// Inside the sprite module: the table operations the adding paths share with the table itself.
#pragma once
#include <cstdint>

// Appends a slot named "__newsprite<index>" holding a new empty sprite (the name not yet entered).
int32_t SpriteTable_AppendSlot();
// Enters the slot's name into the name map.
void SpriteTable_EnterName(int32_t index);
// A failed add: the last slot's sprite and name are freed and the slot goes (the count drops).
void SpriteTable_DropLastSlot();
// An empty slot inside the table gets a new sprite (and its "__newsprite<index>" name when it has
// none); the slot's sprite.
class CSprite;
CSprite* SpriteTable_EnsureSprite(int32_t index);
