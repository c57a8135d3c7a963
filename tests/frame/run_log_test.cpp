/*
 * Checks two pieces of run-time support. AddLog keeps text lines made of a time, " - ", then
 * either the sender's name or the message with the exception's text, and SaveRunLog writes them as
 * one file in TempFolder. ReleaseApplication pauses, frees the application's components and marks
 * it destroying, and a later PrepareApplication yields one that is usable again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "frame/test_support.h"
#include "frame/utils.h"
#include "platform/forms.h"
#include "platform/virtual_clock.h"

namespace numbra {
namespace {

TEST(RunLog, LinesCarryTimeSenderAndException) {
  TempDir temp;
  // The trailing separator matters: the log file's name is checked as this folder text followed
  // directly by its fixed prefix.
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
  // Freeing the sender before saving is harmless, since each log line already holds its name as
  // text.
  sender->Free();
  SaveRunLog();
  EXPECT_EQ(temp.Files().size(), 1u);
  EXPECT_EQ(RunLogFileName().rfind(temp.path + "/~orvalis", 0), 0u);
  // Exactly fourteen characters follow the prefix in the file's name.
  EXPECT_EQ(RunLogFileName().size(), (temp.path + "/~orvalis").size() + 10 + 4);
}

TEST(ApplicationObject, FreshForEachWindowAndTornDownAfterIt) {
  PrepareApplication();
  platform::FormsApplication* first = &platform::FormsApplication::Current();
  auto* form = first->CreateForm<platform::Form>();
  form->Name = "frmWindow";
  EXPECT_EQ(first->ComponentCount(), 1);

  const auto before = platform::GetTickCount();
  ReleaseApplication();
  // The release pause is exactly 500 ticks of the virtual clock.
  EXPECT_EQ(platform::GetTickCount() - before, 500u);  // the pause, on the virtual clock
  EXPECT_EQ(&platform::FormsApplication::Current(), first);
  EXPECT_EQ(first->ComponentCount(), 0);  // the window is gone with the application's components
  EXPECT_FALSE(first->ShowHint);
  EXPECT_TRUE(first->Destroying);

  PrepareApplication();  // the next window gets an application object of its own
  EXPECT_TRUE(platform::FormsApplication::Current().ShowHint);
  EXPECT_FALSE(platform::FormsApplication::Current().Destroying);
}

}  // namespace
}  // namespace numbra
