#pragma once
// Test fixture of the spreadsheet tests: a reset application and a temporary folder of the test's own, both
// cleaned up afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/spreadsheet.h"

namespace numbra::platform {

class SpreadsheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SpreadsheetApplication().Reset();
    dir_ = std::filesystem::temp_directory_path() /
           ("numbra-sheet-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    SpreadsheetApplication().Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Temp(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

}  // namespace numbra::platform
