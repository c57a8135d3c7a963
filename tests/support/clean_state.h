#pragma once
// Every test starts and ends clean. The test programs' main (clean_state_main.cpp) installs a listener that, before
// each test, clears the floating-point flags and takes a snapshot of each piece of process state a probe names;
// after the test it fails that test, by name, when a watched flag is still raised or a snapshot differs. A test
// program adds probes of its own (the exchange globals, for the programs that link the library) through
// RegisterStateProbe, from a static initializer.
#include <functional>
#include <string>

namespace numbra::test {

// `snapshot` returns a text that changes whenever the state it watches changes; `name` says what it watches.
void RegisterStateProbe(std::string name, std::function<std::string()> snapshot);

}  // namespace numbra::test
