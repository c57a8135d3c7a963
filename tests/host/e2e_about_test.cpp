// `numbra about` shows the About box and returns when the host has pressed its OK.
#include "host/numbra_program.h"

namespace {

using namespace numbra::test;

TEST_F(NumbraProgram, AboutShowsTheBoxAndReturns) {
  InstallSettings();
  Result r = Run({"about"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("About program Numbra 2026 - Build  7.0.0.0")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\nHow to cite\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "The numbra developers, 2026.")) << r.out;
  // A library that cannot start shows no box.
  std::filesystem::remove(dir_ + "/machine.reg");
  std::filesystem::remove(dir_ + "/user.reg");
  Result broken = Run({"about"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_TRUE(Contains(broken.err, "did not open")) << broken.err;
}

}  // namespace
