// The units' calls of built-ins through the contract refuse what would call through a bad table
// entry or past the call's argument table: an error report, an undefined result, and no call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "runner/value/Error.h"

namespace {

std::vector<std::string> g_reports;

TEST(Contract, RefusedCallsReportAndReturnUndefined)
{
    const VMErrorHandler previous = VM_SetErrorHandler([](const char* message) { g_reports.emplace_back(message); });
    // References live as long as the contract's tables that list them.
    static game::Builtin unknown("no_such_builtin");  // never linked: index -1
    static game::Builtin linked("some_builtin");
    linked.ref.index = 0;
    RValue r = game::Call(nullptr, nullptr, unknown, {1, 2});
    EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED);
    r = game::Call(nullptr, nullptr, linked, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    EXPECT_EQ(RValue_Kind(&r), VALUE_UNDEFINED);
    VM_SetErrorHandler(previous);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0], "built-in no_such_builtin is not in this runner");
    EXPECT_EQ(g_reports[1], "built-in some_builtin called with 17 arguments, more than 16");
}

}  // namespace
