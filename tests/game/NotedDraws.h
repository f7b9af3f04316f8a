// What a game unit draws, as the built-ins are asked for it: while a NotedDraws lives, the drawing
// built-ins below are swapped for routines that note each call (its numbers in order, and its text)
// and then draw as the built-in does; the suites look the calls up by where they were drawn.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"

struct NotedDraw {
    int kind;               // index into NotedDraws::kNames
    std::vector<double> n;  // the number arguments in order (a sprite's: sprite, frame, x, y, ...)
    std::string text;       // the text argument, if any
};

class NotedDraws {
public:
    static constexpr int kSprite = 0, kText = 1, kStretched = 2, kCount = 3;
    static constexpr const char* kNames[kCount] = {"draw_sprite_ext", "draw_text_transformed", "draw_sprite_stretched"};

    NotedDraws()
    {
        const BuiltinRoutine noting[kCount] = {&Note<0>, &Note<1>, &Note<2>};
        for (int i = 0; i < kCount; ++i) {
            int32_t index = -1, argc = 0;
            const char* name = nullptr;
            EXPECT_TRUE(Code_Function_Find(kNames[i], &index)) << kNames[i];
            Code_Function_GetInfo(index, &name, &Originals()[i], &argc);
            Code_Function_Replace(kNames[i], noting[i]);
        }
        Drawn().clear();
    }
    ~NotedDraws()
    {
        for (int i = 0; i < kCount; ++i) Code_Function_Replace(kNames[i], Originals()[i]);
    }
    NotedDraws(const NotedDraws&) = delete;
    NotedDraws& operator=(const NotedDraws&) = delete;

    // The calls of this kind whose first two position arguments are (x, y): a sprite's third and
    // fourth number, a text's first and second.
    static std::vector<NotedDraw> At(int kind, double x, double y)
    {
        const size_t at = kind == kText ? 0 : 2;
        std::vector<NotedDraw> found;
        for (const NotedDraw& d : Drawn())
            if (d.kind == kind && d.n.size() > at + 1 && d.n[at] == x && d.n[at + 1] == y) found.push_back(d);
        return found;
    }
    // Every call noted since the NotedDraws was made (kept after it ends, until the next one).
    static std::vector<NotedDraw>& Drawn()
    {
        static std::vector<NotedDraw> drawn;
        return drawn;
    }

private:
    static BuiltinRoutine* Originals()
    {
        static BuiltinRoutine originals[kCount];
        return originals;
    }
    template <int I>
    static void Note(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
    {
        NotedDraw d{I, {}, {}};
        for (int32_t i = 0; i < argc; ++i) {
            if (RValue_Kind(&args[i]) == VALUE_STRING) d.text = game::Text(args[i]);
            else d.n.push_back(game::Real(args[i]));
        }
        Drawn().push_back(d);
        Originals()[I](result, self, other, argc, args);
    }
};
