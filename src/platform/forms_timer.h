#pragma once
// The timer: OnTimer on the virtual clock every Interval milliseconds while it is enabled.
#include <cstdint>

#include "platform/forms_control.h"
#include "platform/virtual_clock.h"

namespace numbra::platform {

class Timer : public Component {
 public:
  explicit Timer(Component* owner);
  ~Timer() override;
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  NotifyEvent OnTimer;
  // Runs OnTimer once; an exception goes to the application's exception handler.
  void Fire();

 private:
  void Rearm();
  std::uint32_t interval_ = 1000;
  bool enabled_ = true;
  VirtualClock::TimerId id_ = 0;
};

}  // namespace numbra::platform
