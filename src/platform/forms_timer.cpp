/*
 * Drives a timer from the virtual clock. Every change to Interval or Enabled cancels the pending
 * schedule and, when the timer is enabled with a non-zero interval, schedules Fire again.
 */
#include "platform/forms_timer.h"

#include <exception>
#include <stdexcept>

#include "platform/forms_application.h"

namespace numbra::platform {

Timer::Timer(Component* owner) : Component(owner) {
  SetClassName("TTimer");
  Rearm();
}

Timer::~Timer() {
  // Cancelling here keeps a scheduled callback that captured this from running after destruction.
  if (id_) VirtualClock::Instance().Cancel(id_);
}

void Timer::SetInterval(std::uint32_t ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Rearm();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Rearm();
}

void Timer::Rearm() {
  auto& clock = VirtualClock::Instance();
  if (id_) clock.Cancel(id_);
  id_ = 0;
  // An interval of 0 or a disabled timer leaves id_ at 0, meaning nothing is scheduled.
  if (enabled_ && interval_ > 0) id_ = clock.Schedule(interval_, [this] { Fire(); }, true);
}

void Timer::Fire() {
  if (!OnTimer) return;
  try {
    OnTimer(this);
  } catch (const std::exception& e) {
    FormsApplication::Current().HandleException(nullptr, e);
  } catch (...) {
    FormsApplication::Current().HandleException(nullptr, std::runtime_error("Unknown exception in a timer event"));
  }
}

}  // namespace numbra::platform
