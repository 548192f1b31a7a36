// Makes each fault a test host's run loop sees (a watched descriptor that is closed) a failure of the
// running test.
#include <gtest/gtest.h>

extern "C" void vemlor_testhost_loop_fault(const char* fault) { ADD_FAILURE() << fault; }
