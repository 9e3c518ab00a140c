// The main of the native unit tests: every test starts on a fresh sim (and
// with it a fresh embedding fake).

#include <gtest/gtest.h>
#include <sim/call_log.h>

namespace {

class ResetSimListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { sim::Reset(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(
      new ResetSimListener());
  return RUN_ALL_TESTS();
}
