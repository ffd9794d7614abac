// Linked into every test program: tests run headless and silent unless the caller says otherwise.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("QSJP_DISPLAY", "headless", 0);
        setenv("QSJP_AUDIO", "null", 0);
    }
} g_testEnvironment;
}  // namespace
