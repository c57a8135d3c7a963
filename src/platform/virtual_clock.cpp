#include "platform/virtual_clock.h"

#include <limits>

namespace numbra::platform {

VirtualClock& VirtualClock::Instance() {
  static VirtualClock clock;
  return clock;
}

VirtualClock::TimerId VirtualClock::Schedule(std::uint32_t interval_ms, Callback callback, bool repeat) {
  if (interval_ms == 0) interval_ms = 1;
  TimerId id = next_id_++;
  entries_.emplace(id, Entry{now_ + interval_ms, next_seq_++, interval_ms, repeat, std::move(callback)});
  return id;
}

void VirtualClock::Cancel(TimerId id) { entries_.erase(id); }

bool VirtualClock::IsScheduled(TimerId id) const { return entries_.count(id) != 0; }

void VirtualClock::Advance(std::uint64_t ms) {
  const std::uint64_t target =
      ms > std::numeric_limits<std::uint64_t>::max() - now_ ? std::numeric_limits<std::uint64_t>::max() : now_ + ms;
  for (;;) {
    // The earliest entry due by the target; ties go to the earlier registration.
    auto best = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.due > target) continue;
      if (best == entries_.end() || it->second.due < best->second.due ||
          (it->second.due == best->second.due && it->second.seq < best->second.seq))
        best = it;
    }
    if (best == entries_.end()) break;
    if (best->second.due > now_) now_ = best->second.due;
    // Copy the callback: the entry may be cancelled or replaced while it runs.
    Callback callback = best->second.callback;
    if (best->second.repeat) {
      best->second.due = now_ + best->second.interval;
      best->second.seq = next_seq_++;
    } else {
      entries_.erase(best);
    }
    if (callback) callback();
  }
  // A nested advance inside a callback may already have gone further.
  if (target > now_) now_ = target;
}

void VirtualClock::Reset() {
  for (auto& [id, entry] : entries_) entry.due = entry.due >= now_ ? entry.due - now_ : 0;
  now_ = 0;
}

void Sleep(std::uint32_t ms) { VirtualClock::Instance().Advance(ms); }

std::uint64_t GetTickCount() { return VirtualClock::Instance().Now(); }

}  // namespace numbra::platform
