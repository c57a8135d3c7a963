#pragma once
// Test helper: while alive, records every message box and answers from a queue (the default button once the queue
// is empty). Restores the previous sink when destroyed.
#include <deque>
#include <initializer_list>
#include <vector>

#include "platform/message_box.h"

namespace numbra::platform {

class RecordingMessageBoxes {
 public:
  explicit RecordingMessageBoxes(std::initializer_list<int> answers = {}) : answers_(answers) {
    previous_ = SetMessageBoxSink([this](const MessageBoxRequest& r) {
      boxes_.push_back(r);
      if (answers_.empty()) return r.defaultResult();
      int a = answers_.front();
      answers_.pop_front();
      return a;
    });
  }
  ~RecordingMessageBoxes() { SetMessageBoxSink(std::move(previous_)); }
  RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
  RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

  void Answer(int result) { answers_.push_back(result); }
  const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
  std::size_t count() const { return boxes_.size(); }
  const MessageBoxRequest& last() const { return boxes_.back(); }
  void clear() { boxes_.clear(); }

 private:
  std::deque<int> answers_;
  std::vector<MessageBoxRequest> boxes_;
  MessageBoxSink previous_;
};

}  // namespace numbra::platform
