#pragma once
// Names the instances of a parameterised test after their parameter's `label`, with every character that a test
// name may not hold replaced by '_'.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace numbra {

struct ParamLabelName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string name;
    for (const char* p = info.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
  }
};

}  // namespace numbra
