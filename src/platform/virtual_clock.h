#pragma once
// The process's virtual clock. Timers and sleeps run on it: time moves only when something advances it (Sleep,
// a scripted wait, the virtual time each scripted action takes), and every callback that falls due on the way is
// run in time order on the calling thread. Nothing ever waits in real time.
#include <cstdint>
#include <functional>
#include <map>

namespace numbra::platform {

class VirtualClock {
 public:
  using TimerId = std::uint64_t;
  using Callback = std::function<void()>;

  static VirtualClock& Instance();

  // Milliseconds since the clock started (or was last reset).
  std::uint64_t Now() const { return now_; }

  // Moves the clock forward by ms, running each due callback at its own moment (Now() reads the due time while
  // it runs). A repeating callback is re-armed before it runs, so it may cancel itself. A callback that throws
  // stops the advance at its due time; the exception reaches the caller.
  void Advance(std::uint64_t ms);

  // Registers a callback due interval_ms from now (at least 1 ms); repeating ones fire every interval_ms.
  TimerId Schedule(std::uint32_t interval_ms, Callback callback, bool repeat = true);
  void Cancel(TimerId id);  // unknown or already-cancelled ids are ignored
  bool IsScheduled(TimerId id) const;
  std::size_t ScheduledCount() const { return entries_.size(); }

  // Sets Now() to 0; schedules keep their distance to their due time.
  void Reset();

 private:
  struct Entry {
    std::uint64_t due;
    std::uint64_t seq;  // breaks ties between equal due times: earlier registration first
    std::uint32_t interval;
    bool repeat;
    Callback callback;
  };
  std::uint64_t now_ = 0;
  std::uint64_t next_id_ = 1;
  std::uint64_t next_seq_ = 1;
  std::map<TimerId, Entry> entries_;
};

// Pauses the calling thread for ms of virtual time: advances the clock and fires the timers due meanwhile.
void Sleep(std::uint32_t ms);

// The virtual clock's reading in milliseconds.
std::uint64_t GetTickCount();

}  // namespace numbra::platform
