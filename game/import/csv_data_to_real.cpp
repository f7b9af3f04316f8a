// PROVISIONAL: stands in for the content import tools' cell converter until that area lands, with
// only what the data utilities rely on (array_strings_to_array_real). Replace it with the real unit.
#include <string>

#include "game/core/Contract.h"
#include "game/import/Import.h"

namespace game {
namespace csv_data_to_real_src {

Builtin b_real("real"), b_string_replace_all("string_replace_all"), b_string_pos("string_pos");
namespace k {
const Const virgula{","}, ponto{"."}, porcento{"%"}, vazio{""};
}  // namespace k

}  // namespace csv_data_to_real_src

RValue& csv_data_to_real(CInstance* self, CInstance*, RValue& result, int argc, RValue** args)
{
    using namespace csv_data_to_real_src;
    const RValue& fallback = Param(argc, args, 1);
    RValue text = Call(self, nullptr, b_string_replace_all, {Param(argc, args, 0), k::virgula, k::ponto});
    if (CallReal(self, nullptr, b_string_pos, {k::porcento, text}) > 0) {
        text = Call(self, nullptr, b_string_replace_all, {text, k::porcento, k::vazio});
        RValue_SetReal(&result, CallReal(self, nullptr, b_real, {text}) / 100);
    } else if (*Text(text) != '\0') {
        result = Call(self, nullptr, b_real, {text});
    } else if (RValue_Kind(&fallback) == VALUE_UNDEFINED) {
        RValue_SetReal(&result, 0);
    } else {
        result = fallback;
    }
    return result;
}

}  // namespace game
