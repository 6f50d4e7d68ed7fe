// Periods are local calendar time: every test of this program runs in the
// time zone of the system's users.

#include <stdlib.h>
#include <time.h>

namespace {
[[maybe_unused]] const bool kShanghai = [] {
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    return true;
}();
}  // namespace
