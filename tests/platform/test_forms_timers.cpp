// The virtual clock and the timer component: due order, re-arming, cancelling inside a callback, Sleep.
#include <gtest/gtest.h>

#include "platform/forms.h"
#include "platform/virtual_clock.h"
#include "test_forms_fixture.h"

namespace numbra::platform::testing {
namespace {

TEST(VirtualClock, FiresDueCallbacksInTimeOrderAtTheirOwnMoment) {
  VirtualClock& clock = VirtualClock::Instance();
  const std::uint64_t start = clock.Now();
  std::vector<std::pair<std::string, std::uint64_t>> fired;
  auto a = clock.Schedule(30, [&] { fired.emplace_back("a", clock.Now() - start); });
  auto b = clock.Schedule(20, [&] { fired.emplace_back("b", clock.Now() - start); }, false);
  auto c = clock.Schedule(30, [&] { fired.emplace_back("c", clock.Now() - start); });
  clock.Advance(65);
  clock.Cancel(a);
  clock.Cancel(c);
  EXPECT_FALSE(clock.IsScheduled(b));  // a one-shot entry is gone once it has run
  const std::vector<std::pair<std::string, std::uint64_t>> expected = {{"b", 20}, {"a", 30}, {"c", 30}, {"a", 60},
                                                                       {"c", 60}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock.Now() - start, 65u);
}

TEST(VirtualClock, CallbackMayCancelItselfAndSleepInside) {
  VirtualClock& clock = VirtualClock::Instance();
  const std::uint64_t start = clock.Now();
  int runs = 0;
  VirtualClock::TimerId self = 0;
  std::vector<std::uint64_t> other_times;
  auto other = clock.Schedule(10, [&] { other_times.push_back(clock.Now() - start); });
  self = clock.Schedule(15, [&] {
    ++runs;
    clock.Cancel(self);
    Sleep(20);  // a nested advance fires the other entry meanwhile
  });
  clock.Advance(50);
  clock.Cancel(other);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(other_times, (std::vector<std::uint64_t>{10, 20, 30, 40, 50}));
  EXPECT_EQ(GetTickCount() - start, 50u);
}

TEST_F(FormsTest, TimerFollowsEnabledAndIntervalAndStopsWithItsOwner) {
  TestDialog d;
  d.Build(*app_);
  d.timer->SetEnabled(true);
  Sleep(250);
  EXPECT_EQ(d.timer_ticks, 2);
  d.timer->SetInterval(50);  // re-armed from now
  Sleep(100);
  EXPECT_EQ(d.timer_ticks, 4);
  d.timer->SetEnabled(false);
  Sleep(500);
  EXPECT_EQ(d.timer_ticks, 4);
  // A timer that stops itself in its handler fires once.
  d.timer->OnTimer = [&](Component*) {
    ++d.timer_ticks;
    d.timer->SetEnabled(false);
  };
  d.timer->SetEnabled(true);
  Sleep(500);
  EXPECT_EQ(d.timer_ticks, 5);
  // Destroying the form cancels its timer.
  d.timer->SetEnabled(true);
  const std::size_t scheduled = VirtualClock::Instance().ScheduledCount();
  d.form->Free();
  EXPECT_EQ(VirtualClock::Instance().ScheduledCount(), scheduled - 1);
  Sleep(500);
  EXPECT_EQ(d.timer_ticks, 5);
}

}  // namespace
}  // namespace numbra::platform::testing
