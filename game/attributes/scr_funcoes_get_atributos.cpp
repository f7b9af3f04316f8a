// The final attribute values: thirty functions, one per player attribute, each combining at the
// moment of the call some of these sources (read again on every call, nothing cached):
//   B  the base value: the character's form life, a field of the player or the weapon instance, or
//      a constant;
//   C  the character factor, a field of the player instance;
//   H  the faith-healer's blessing: the character's own for the identifier (neutral 0 or 1 by the
//      identifier's fold) or one of the general blessings;
//   I, E, M  the items, temporary-effects and modifiers accumulators for the identifier, with the
//      player's slot and period read once per call (the sources only read);
//   L  the general luck (the luck function itself).
// Sum identifiers add, product identifiers multiply, left to right in each row's order; then the
// row's final step. One table below holds every function's sources, bound in its order.
#include <array>
#include <cmath>
#include <string_view>

#include "game/attributes/Attributes.h"
#include "game/camp/Blessings.h"
#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Globals.h"
#include "game/core/Units.h"
#include "runner/value/ValueConvert.h"

namespace game {
namespace final_values {

Global g_multiplayer_n_jogadores("multiplayer_n_jogadores");
OwnVariable v_player_n("player_n"), v_periodo_do_dia("periodo_do_dia"), v_personagem_id("personagem_id");
OwnVariable v_atributos_benzedeira("atributos_benzedeira");
// The player's base values and character factors.
OwnVariable v_cura_base("cura_base"), v_armadura_base("armadura_base"), v_velocidade_base("velocidade_base");
OwnVariable v_recarga("recarga_ataque_mult_bonus_personagem"), v_pontos("pontos_de_bencao_mult_bonus_personagem");
OwnVariable v_dano_mult("dano_mult_bonus_personagem"), v_projeteis_bonus("numero_projeteis_bonus_personagem");
OwnVariable v_velocidade_projeteis_mult("velocidade_projeteis_mult_bonus_personagem");
OwnVariable v_duracao_mult("duracao_armas_mult_bonus_personagem"), v_critico_bonus("chance_critico_bonus_personagem");
OwnVariable v_area_mult("area_ataques_mult_bonus_personagem"), v_coleta_mult("area_de_coleta_mult_bonus_personagem");
// The weapon's values at its level.
OwnVariable v_atributos_dano("atributos_dano"), v_atributos_especial_dano("atributos_especial_dano");
OwnVariable v_atributos_projeteis("atributos_projeteis"), v_atributos_velocidade_projeteis("atributos_velocidade_projeteis");
OwnVariable v_atributos_duracao("atributos_duracao"), v_atributos_especial_duracao("atributos_especial_duracao");
OwnVariable v_atributos_critico("atributos_critico"), v_atributos_area("atributos_area");

#define KZ_FINAL_VALUE_GLOBAL(fn) Global g_##fn(#fn);
KZ_ATTRIBUTE_FINAL_VALUES(KZ_FINAL_VALUE_GLOBAL)
#undef KZ_FINAL_VALUE_GLOBAL

namespace k {
const Const dia{"Dia"}, noite{"Noite"};
}

enum class Takes { Player, PlayerWeapon, Slot, Nothing, AllOrOne };
enum class Base { None, FormLife, Player, Weapon, Constant };
enum class Step { None, Difficulty, Clamp, AtLeast };
constexpr int kPersonal = -1, kNoHealer = -2;
constexpr double kAllPlayers = -4;
constexpr int32_t kDifficultyLifeEffect = 2;  // the player's maximum life in a difficulty's row

struct Row {
    const char* name;
    Takes takes;
    int32_t id;           // the attribute identifier; -1: none
    Base base;
    const OwnVariable* field;  // the base's field (Player, Weapon)
    double constant;      // the base (Constant)
    const OwnVariable* factor;  // C; null: none
    int healer;           // kPersonal, kNoHealer or a general blessing's index
    const char* order;    // the combination, left to right, of the letters B C H I E M L
    Step step;
    double low, high;     // the final step's bounds (Clamp: both; AtLeast: low)
};

using enum Takes;
constexpr Row kRows[] = {
    {"atributo_get_valor_final_vida_maxima", Player, 1, Base::FormLife, nullptr, 0, nullptr, kPersonal, "BHIEM", Step::Difficulty, 0, 0},
    {"atributo_get_valor_final_cura", Player, 2, Base::Player, &v_cura_base, 0, nullptr, kPersonal, "BHIEM", Step::None, 0, 0},
    {"atributo_get_valor_final_armadura", Player, 3, Base::Player, &v_armadura_base, 0, nullptr, kPersonal, "BHIEM", Step::Clamp, 0, 0.9},
    {"atributo_get_valor_final_de_recarga_arma_aceleracao", Player, 4, Base::Player, &v_recarga, 0, nullptr, kPersonal, "BHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_dano_da_arma", PlayerWeapon, 5, Base::Weapon, &v_atributos_dano, 0, &v_dano_mult, kPersonal, "BCHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_dano_especial_da_arma", PlayerWeapon, 5, Base::Weapon, &v_atributos_especial_dano, 0, &v_dano_mult, kPersonal, "BCHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_numero_de_projeteis", PlayerWeapon, 6, Base::Weapon, &v_atributos_projeteis, 0, &v_projeteis_bonus, kPersonal, "BCHIME", Step::AtLeast, 1, 0},
    {"atributo_get_valor_final_de_velocidade_dos_projeteis", PlayerWeapon, 7, Base::Weapon, &v_atributos_velocidade_projeteis, 0, &v_velocidade_projeteis_mult, kPersonal, "BCHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_duracao_das_armas", PlayerWeapon, 8, Base::Weapon, &v_atributos_duracao, 0, &v_duracao_mult, kPersonal, "BCHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_duracao_dano_especial_das_armas", PlayerWeapon, 8, Base::Weapon, &v_atributos_especial_duracao, 0, &v_duracao_mult, kPersonal, "BCHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_frequencia_de_criticos", PlayerWeapon, 9, Base::Weapon, &v_atributos_critico, 0, &v_critico_bonus, kPersonal, "BCHIME", Step::Clamp, 0, 1},
    {"atributo_get_valor_final_de_area_dos_ataques", PlayerWeapon, 10, Base::Weapon, &v_atributos_area, 0, &v_area_mult, kPersonal, "BCHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_velocidade_de_movimento", Player, 11, Base::Player, &v_velocidade_base, 0, nullptr, kPersonal, "BHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_area_de_coleta", Player, 12, Base::Constant, nullptr, 300, &v_coleta_mult, kPersonal, "BCHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_ganho_de_pontos_de_bencao", Player, 13, Base::Player, &v_pontos, 0, nullptr, 2, "BHIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_ganho_de_reis", AllOrOne, 16, Base::None, nullptr, 0, nullptr, 3, "HIME", Step::None, 0, 0},
    {"atributo_get_valor_final_de_numero_max_ressureicoes_extras_do_personagem", Player, 14, Base::None, nullptr, 0, nullptr, kNoHealer, "IME", Step::AtLeast, 0, 0},
    {"atributo_get_valor_final_de_numero_max_ressureicoes_geral", Nothing, -1, Base::None, nullptr, 0, nullptr, 0, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_sorte_extra_do_personagem", Player, 15, Base::None, nullptr, 0, nullptr, kNoHealer, "IMEL", Step::None, 0, 0},
    {"atributo_get_valor_final_de_sorte_geral", Nothing, -1, Base::None, nullptr, 0, nullptr, 1, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_rerolls_max", Slot, 17, Base::None, nullptr, 0, nullptr, 4, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_banimentos_max", Slot, 18, Base::None, nullptr, 0, nullptr, 5, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_cartas_ofertadas_no_calango", Nothing, -1, Base::None, nullptr, 0, nullptr, 6, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_cartas_ofertadas_na_cartomante", Player, 20, Base::None, nullptr, 0, nullptr, 7, "HIEM", Step::None, 0, 0},
    {"atributo_get_valor_final_de_cartas_ganhas_no_planejamento", Slot, 21, Base::None, nullptr, 0, nullptr, 8, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_numero_max_cartas_na_mao", Slot, 22, Base::None, nullptr, 0, nullptr, 9, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_numero_max_armas_equipadas", Slot, 23, Base::None, nullptr, 0, nullptr, 10, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_numero_max_itens_equipadas", Slot, 24, Base::None, nullptr, 0, nullptr, 11, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_numero_max_mod_bons_equipadas", Slot, 25, Base::None, nullptr, 0, nullptr, 12, "H", Step::None, 0, 0},
    {"atributo_get_valor_final_de_numero_max_mod_ruins_equipadas", Slot, 26, Base::None, nullptr, 0, nullptr, 12, "H", Step::None, 0, 0},
};

// The table holds one row per function, in the order the functions are listed and bound.
#define KZ_FINAL_VALUE_NAME(fn) #fn,
constexpr const char* kNames[] = {KZ_ATTRIBUTE_FINAL_VALUES(KZ_FINAL_VALUE_NAME)};
#undef KZ_FINAL_VALUE_NAME
constexpr bool RowsFollowTheList()
{
    if (std::size(kRows) != std::size(kNames)) return false;
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (std::string_view(kRows[i].name) != kNames[i]) return false;
    return true;
}
static_assert(RowsFollowTheList());
enum RowIndex : int {
#define KZ_FINAL_VALUE_INDEX(fn) k_##fn,
    KZ_ATTRIBUTE_FINAL_VALUES(KZ_FINAL_VALUE_INDEX)
#undef KZ_FINAL_VALUE_INDEX
};

RValue Number(double d)
{
    RValue v;
    RValue_SetReal(&v, d);
    return v;
}

// An accumulator's get (items, temporary effects or modifiers) for a slot, a period and an identifier.
double Accumulated(attributes::Accumulator instance, const RValue& slot, const RValue& period, int32_t id)
{
    return attributes::Accumulated(instance, slot, attributes::IsNight(period), id);
}

// An accumulator for a player instance: its slot and period read again for the call.
double AccumulatedFor(attributes::Accumulator instance, int32_t player, int32_t id)
{
    return Accumulated(instance, GetOn(player, v_player_n), GetOn(player, v_periodo_do_dia), id);
}

// A variable of a player or weapon instance: read in place where the instance keeps it in its own
// block (a hit works out two values, each reading up to five of these), else by the general read
// of target.name, which also answers for an id that names no instance.
class Source {
public:
    Source(CInstance* instance, int32_t id, const OwnVariable& var) : in_(OwnIn(instance, var))
    {
        if (!in_) {
            copy_ = GetOn(id, var);
            in_ = &copy_;
        }
    }
    const RValue& operator*() const { return *in_; }
    double Number() const { return Real(*in_); }

private:
    RValue copy_;
    const RValue* in_;
};

double General(CInstance* self, int index) { return Real(CallFn(self, nullptr, &benzedeira_get_valor_atributo_geral, {index})); }

// The difficulty's factor of the player's maximum life, through the runtime's index checks.
double DifficultyFactor()
{
    const RValue effects = GetGlobal(dificuldades_efeitos), difficulty = GetGlobal(dificuldade_atual);
    return Real(CheckedElement(CheckedElement(effects, RValue_ToInt32(&difficulty)), kDifficultyLifeEffect));
}

// clamp(value, low, high) and max(value, low) as the built-ins answer them for numbers: low first,
// high last (a NaN passes through both); max keeps the first of equal values.
double Clamp(double value, double low, double high)
{
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}
double AtLeast(double value, double low) { return low > value ? low : value; }

// A row's order as the indices of its terms (-1 ends it), worked out when compiling: a letter
// other than B C H I E M L, or an order longer than the terms, does not compile.
struct Order {
    int8_t terms[8];
    bool luck;  // L: the general luck is worked out for it
};
constexpr Order OrderOf(const char* letters)
{
    constexpr std::string_view kLetters = "BCHIEML";
    Order order{};
    int n = 0;
    for (const char* c = letters; *c; ++c) {
        const size_t term = kLetters.find(*c);
        if (term == std::string_view::npos || n == 7) throw "a row's order names a term it has no place for";
        order.terms[n++] = int8_t(term);
        order.luck = order.luck || *c == 'L';
    }
    order.terms[n] = -1;
    return order;
}
constexpr auto kOrders = [] {
    std::array<Order, std::size(kRows)> orders{};
    for (size_t i = 0; i < std::size(kRows); ++i) orders[i] = OrderOf(kRows[i].order);
    return orders;
}();

double Combine(Fold fold, const Order& order, const double* terms)
{
    double value = fold == Fold::Product ? 1 : 0;
    for (const int8_t* t = order.terms; *t >= 0; ++t) value = fold == Fold::Product ? value * terms[*t] : value + terms[*t];
    return value;
}

// A function that takes a player instance (and a weapon instance): its sources in the order B, C,
// H, I, E, M (L last), combined by the row's order, then the final step.
double OfPlayer(CInstance* self, const Row& row, int argc, RValue** args)
{
    const int32_t player = ScriptIndex(Real(Param(argc, args, 0)));
    CInstance* const playerInstance = InstanceById(player);
    const Fold fold = Atributo_Fold(row.id);
    enum { B, C, H, I, E, M, L };
    double terms[7] = {};
    // The player's slot and period, read once for every source of this call. Nothing this call
    // runs writes a variable, so what is read in place stays where it was found.
    const Source slot(playerInstance, player, v_player_n), period(playerInstance, player, v_periodo_do_dia);
    switch (row.base) {
    case Base::FormLife: {
        const bool day = Equal(*period, k::dia);
        terms[B] = Real(CallFn(self, nullptr, day ? &conteudo_personagens_jogaveis_get_atributo_dia_vida
                                                  : &conteudo_personagens_jogaveis_get_atributo_noite_vida,
                               {*Source(playerInstance, player, v_personagem_id)}));
        break;
    }
    case Base::Player: terms[B] = Source(playerInstance, player, *row.field).Number(); break;
    case Base::Weapon: {
        const int32_t weapon = ScriptIndex(Real(Param(argc, args, 1)));
        terms[B] = Source(InstanceById(weapon), weapon, *row.field).Number();
        break;
    }
    case Base::Constant: terms[B] = row.constant; break;
    case Base::None: break;
    }
    if (row.factor) terms[C] = Source(playerInstance, player, *row.factor).Number();
    if (row.healer == kPersonal) {
        // The character's own blessing, its neutral value the fallback, read where the data lies.
        const Source data(playerInstance, player, v_atributos_benzedeira);
        terms[H] = Blessing_CharacterValue(*data, row.id, Blessing_IsDayForm(*period), fold == Fold::Product ? 1.0 : 0.0);
    } else if (row.healer >= 0) {
        terms[H] = General(self, row.healer);
    }
    const Order& order = kOrders[&row - kRows];
    double accumulated[attributes::kAccumulatorCount];
    attributes::AccumulatedAll(*slot, attributes::IsNight(*period), row.id, accumulated);
    terms[I] = accumulated[attributes::itens];
    terms[E] = accumulated[attributes::efeitos_temp];
    terms[M] = accumulated[attributes::modificadores];
    if (order.luck) terms[L] = Real(CallFn(self, nullptr, &atributo_get_valor_final_de_sorte_geral));

    double value = Combine(fold, order, terms);
    switch (row.step) {
    case Step::Difficulty: {
        // The base-only value (the player's starting life) leaves the run's contributions out.
        const RValue& baseOnly = Param(argc, args, 1);
        if (RValue_Kind(&baseOnly) != VALUE_UNDEFINED && RValue_ToBool(&baseOnly)) value = terms[B] + terms[H];
        value *= DifficultyFactor();
        break;
    }
    case Step::Clamp: value = Clamp(value, row.low, row.high); break;
    case Step::AtLeast: value = AtLeast(value, row.low); break;
    case Step::None: break;
    }
    return value;
}

// A player slot's count: the general blessing and both halves of every accumulator, whatever the
// player's current form.
double OfSlot(CInstance* self, const Row& row, const RValue& slot)
{
    double value = General(self, row.healer);
    for (attributes::Accumulator instance : {attributes::itens, attributes::efeitos_temp, attributes::modificadores})
        for (const Const* period : {&k::dia, &k::noite}) value += Accumulated(instance, slot, *period, row.id);
    return value;
}

// The réis gain of one player, or (no argument, or -4) the mean over the local players of each
// accumulator's halves. With no local player the count is taken as one: the mean of slot 0 alone,
// where dividing the empty totals would give nothing but NaN.
double Reis(CInstance* self, const Row& row, int argc, RValue** args)
{
    const double h = General(self, row.healer);
    const RValue& player = Param(argc, args, 0);
    if (RValue_Kind(&player) != VALUE_UNDEFINED && !Equal(player, Number(kAllPlayers))) {
        const int32_t p = ScriptIndex(Real(player));
        const double i = AccumulatedFor(attributes::itens, p, row.id);
        const double e = AccumulatedFor(attributes::efeitos_temp, p, row.id);
        const double m = AccumulatedFor(attributes::modificadores, p, row.id);
        return h * i * m * e;
    }
    double players = GetGlobalReal(g_multiplayer_n_jogadores);
    if (!(players >= 1)) players = 1;
    const int32_t count = int32_t(std::trunc(players));
    double totals[6] = {};  // items, effects, modifiers; each by day then by night
    const attributes::Accumulator gets[] = {attributes::itens, attributes::efeitos_temp, attributes::modificadores};
    for (int32_t s = 0; s < count; ++s) {
        const RValue slot = Number(s);
        for (int g = 0; g < 3; ++g) {
            totals[2 * g] += Accumulated(gets[g], slot, k::dia, row.id);
            totals[2 * g + 1] += Accumulated(gets[g], slot, k::noite, row.id);
        }
    }
    double value = h;
    for (double total : totals) value *= total / players;
    return value;
}

double Evaluate(CInstance* self, int index, int argc, RValue** args)
{
    const Row& row = kRows[index];
    switch (row.takes) {
    case Player:
    case PlayerWeapon: return OfPlayer(self, row, argc, args);
    case Slot: return OfSlot(self, row, Param(argc, args, 0));
    case AllOrOne: return Reis(self, row, argc, args);
    case Nothing: return General(self, row.healer);
    }
    return 0;
}

}  // namespace final_values

#define KZ_FINAL_VALUE_DEFINE(fn)                                                              \
    RValue& fn(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)           \
    {                                                                                          \
        RValue_SetReal(&result, final_values::Evaluate(self, final_values::k_##fn, argc, args)); \
        return result;                                                                         \
    }
KZ_ATTRIBUTE_FINAL_VALUES(KZ_FINAL_VALUE_DEFINE)
#undef KZ_FINAL_VALUE_DEFINE

RValue& global_scr_funcoes_get_atributos(CInstance*, CInstance*, RValue& result, int, RValue**)
{
#define KZ_FINAL_VALUE_BIND(fn) BindGlobal(final_values::g_##fn, &fn);
    KZ_ATTRIBUTE_FINAL_VALUES(KZ_FINAL_VALUE_BIND)
#undef KZ_FINAL_VALUE_BIND
    RValue_SetUndefined(&result);
    return result;
}

}  // namespace game
