#pragma once
// Runs the built `numbra` program as a user would: a temporary folder holds its settings, its reports and the
// files a test writes; standard output and error are captured.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace numbra::test {

struct Result {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it
  bool timedOut = false;
  std::string out, err;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class NumbraProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/numbra-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the command lines at once, each as its own process, and waits for all of them.
  std::vector<Result> RunTogether(const std::vector<std::vector<std::string>>& commands) {
    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < commands.size(); ++i) pids.push_back(Start(commands[i], "." + std::to_string(i)));
    std::vector<Result> results;
    for (std::size_t i = 0; i < pids.size(); ++i) results.push_back(Finish(pids[i], "." + std::to_string(i), 0));
    return results;
  }

  // With a timeout (seconds, 0 for none), a program still running then is killed and the result says so.
  Result Run(std::vector<std::string> args, int timeoutSeconds = 0) {
    return Finish(Start(std::move(args), ""), "", timeoutSeconds);
  }

  // Starts the program, sends it `signal` as soon as `ready(pid)` holds (polled every 2 ms, for up to a minute) and
  // waits for it; `signalled` tells whether the signal was sent before the program ended by itself.
  Result RunAndSignal(std::vector<std::string> args, const std::function<bool(pid_t)>& ready, int signal,
                      bool& signalled) {
    const pid_t pid = Start(std::move(args), "");
    signalled = false;
    int status = 0;
    for (int waited = 0; pid != 0 && waited < 60000; waited += 2) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        // Ended before it was ready: the result is read from what it left.
        Result r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir_ + "/stdout");
        r.err = Slurp(dir_ + "/stderr");
        return r;
      }
      if (ready(pid)) {
        signalled = kill(pid, signal) == 0;
        break;
      }
      usleep(2000);
    }
    return Finish(pid, "", 60);
  }

 private:
  // Starts the program in the temporary folder; its output goes to stdout`tag` and stderr`tag` there. 0 when it
  // cannot start.
  pid_t Start(std::vector<std::string> args, const std::string& tag) {
    std::string program = std::string(NUMBRA_BINARY_DIR) + "/bin/numbra";
    args.insert(args.begin(), program);
    if (!launcher_.empty()) {
      args.insert(args.begin(), launcher_.begin(), launcher_.end());
      program = launcher_.front();
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The program's settings go to the temporary folder, never to the home directory.
    std::vector<std::string> env{"NUMBRA_REGISTRY_DIR=" + dir_, "NUMBRA_TESTING=1", "HOME=" + dir_, "PATH=/usr/bin:/bin"};
    env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string outFile = dir_ + "/stdout" + tag, errFile = dir_ + "/stderr" + tag;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) return pid;
    ADD_FAILURE() << "cannot start " << program;
    return 0;
  }

  Result Finish(pid_t pid, const std::string& tag, int timeoutSeconds) {
    Result r;
    if (pid == 0) return r;
    const std::string outFile = dir_ + "/stdout" + tag, errFile = dir_ + "/stderr" + tag;
    int status = 0;
    if (timeoutSeconds > 0) {
      // Polls every 10 ms; the cap ends a hung run.
      for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
        if (waited >= timeoutSeconds * 1000) {
          r.timedOut = true;
          kill(pid, SIGKILL);
          waitpid(pid, &status, 0);
          break;
        }
        usleep(10000);
      }
    } else {
      waitpid(pid, &status, 0);
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.out = Slurp(outFile);
    r.err = Slurp(errFile);
    return r;
  }

 protected:

  // The product's default settings, as the build writes them, for a library that has to start.
  void InstallSettings() {
    std::filesystem::copy_file(std::string(NUMBRA_BINARY_DIR) + "/etc/numbra/machine.reg", dir_ + "/machine.reg",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void WriteFile(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }

  std::string dir_;
  // A program that starts numbra with its arguments (as "prlimit --as=N --"), and variables added to the
  // environment ("TMPDIR=..."), for the runs that follow.
  std::vector<std::string> launcher_;
  std::vector<std::string> extraEnv_;
};

inline const std::string kSample = std::string(NUMBRA_SOURCE_DIR) + "/examples/sample.xlsx";

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace numbra::test
