// The entry of every test program: a fault that the host core finds fails the running test.
#include <gtest/gtest.h>

#include "host/fault.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  parlen::host::SetFaultHandler(
      [](const std::string& message) { ADD_FAILURE() << "firmware fault: " << message; });
  return RUN_ALL_TESTS();
}
