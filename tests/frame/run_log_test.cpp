#include <gtest/gtest.h>

#include <stdexcept>

#include "frame/test_support.h"
#include "frame/utils.h"
#include "platform/forms.h"

namespace numbra {
namespace {

TEST(RunLog, LinesCarryTimeSenderAndException) {
  TempDir temp;
  TempFolder = temp.path + "/";
  auto* sender = new platform::Form(nullptr);
  sender->Name = "frmSender";
  const std::runtime_error error("bad thing");
  AddLog("with sender", nullptr, sender);
  AddLog("with error", &error);
  const auto& log = RunLog();
  ASSERT_EQ(log.size(), 2u);
  const auto dash = log[0].find(" - ");
  ASSERT_NE(dash, std::string::npos);
  EXPECT_GT(dash, 0u);  // the time comes first
  EXPECT_EQ(log[0].substr(dash), " - frmSender : with sender");
  EXPECT_EQ(log[1].substr(log[1].find(" - ")), " - with error : bad thing");
  sender->Free();
  SaveRunLog();
  EXPECT_EQ(temp.Files().size(), 1u);
  EXPECT_EQ(RunLogFileName().rfind(temp.path + "/~orvalis", 0), 0u);
  EXPECT_EQ(RunLogFileName().size(), (temp.path + "/~orvalis").size() + 10 + 4);
}

}  // namespace
}  // namespace numbra
