// Makes each fault a test host sees (a watched descriptor that is closed, a restart that would freeze
// the host) a failure of the running test.
#include <gtest/gtest.h>

extern "C" void vemlor_testhost_fault(const char* fault) { ADD_FAILURE() << fault; }
