// numbra_reg: without arguments (or with a first one that lacks "unreg") adds the add-in for the current user;
// with a first argument containing "unreg" removes it again.
#include <string>
#include <vector>

#include "registrar/registrar.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return numbra::registrar::RunRegistrar(args);
}
