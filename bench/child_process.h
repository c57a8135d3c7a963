#pragma once
// A benchmark's child process: spawned with its output sent to a log, waited for (stopped past a time limit), and
// measured: wall and processor time and peak resident set. A child spawned by a small parent reports its own
// peak in ru_maxrss (one spawned from a large parent counts the parent's pages it shared before exec).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace numbra::bench {

struct ChildMeasure {
  double seconds = 0;
  double cpuSeconds = 0;  // user + system time of the child, all its threads: less swayed by other load
  double peakMb = 0;
  int status = -1;
  bool timedOut = false;
};

inline ChildMeasure RunChild(std::vector<std::string> args, const std::vector<std::string>& env,
                             const std::string& log, double timeout = std::numeric_limits<double>::infinity()) {
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ChildMeasure m;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return m;
  int status = 0;
  rusage usage{};
  if (timeout == std::numeric_limits<double>::infinity()) {
    wait4(pid, &status, 0, &usage);
  } else {
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (elapsed() > timeout) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        m.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  m.seconds = elapsed();
  m.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

}  // namespace numbra::bench
