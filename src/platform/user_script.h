#pragma once
// The user's actions for the headless forms: a queue that the host and tests fill before a dialog opens and that
// every message loop (FormsApplication::Run, Form::ShowModal) takes its actions from, plus the text syntax of the
// host's --script file, one action a line:
//
//   # a comment                 blank lines and lines starting with '#' are skipped
//   click NAME                  click a control (button, check box, label, ...)
//   focus NAME                  give a control the focus
//   type TEXT                   type TEXT into the focused control, one character at a time through its key press
//                               event (TEXT is the rest of the line, trimmed; "..." keeps blanks, \" and \\ escape)
//   key KEY                     press a key: Enter, Escape (Esc), Tab, Backspace, Delete, Space, Up, Down, Left,
//                               Right, Home, End, PageUp, PageDown, F1..F12; modifiers as Shift+Tab, Ctrl+Enter
//   set NAME TEXT               set an edit's (or combo box's) text as if pasted: the control takes the focus,
//                               its text is replaced at once, with no key filter
//   check NAME on|off           tick or untick a check box (also 1/0, yes/no, true/false); no click when already so
//   choose NAME INDEX           choose item INDEX (from 0) of a combo or list box; choose NAME "TEXT" by its text
//   page NAME INDEX             select page INDEX (from 0) of a page control; page NAME "CAPTION" by caption
//   item NAME INDEX TEXT        set the value of item INDEX of a property grid (a pick-list item takes one of
//                               its lines)
//   close [NAME]                press the close box of the active form (or of the open form NAME)
//   wait MS                     let MS milliseconds of virtual time pass (timers fire)
//   select REF                  select the range REF in the spreadsheet, through the hook the host installs
//   call NAME                   run the callback registered under NAME with UserScript::RegisterCall
//
// Component names compare without regard to case and are looked up on the open forms, inside frames too. NAME may
// be a path through named owners ("frameTTest2.seMean") and may end in "#N" for the N-th (from 1) component of that
// name in ownership order ("seValues#3": the edit of the third input row).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace numbra::platform {

// A bad script: the message names the source and line ("run.txt:3: unknown action 'clik'") or, while running,
// the script line of the action at fault.
class EScriptError : public std::runtime_error {
 public:
  explicit EScriptError(const std::string& message, int line = 0) : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

enum class ScriptActionKind { Click, Focus, Type, Key, SetText, Check, Choose, Page, Item, Close, Wait, Select, Call };

// Modifier bits of a key press.
enum ShiftFlags : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

// Virtual key codes of the keys a script can press (the values of the platform's key codes).
enum VirtualKey : std::uint16_t {
  VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27,
  VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
  VK_DOWN = 40, VK_DELETE = 46, VK_F1 = 112, VK_F12 = 123
};

struct ScriptAction {
  ScriptActionKind kind = ScriptActionKind::Click;
  std::string target;          // component or form name (path) the action is aimed at; empty: the focused one
  std::string text;            // typed text, text to set, item text, range reference, call name
  int number = -1;             // index, milliseconds, 1/0 for on/off; -1 when TEXT gives the item instead
  std::uint16_t key = 0;       // VirtualKey for Key
  std::uint8_t shift = 0;      // ShiftFlags for Key
  std::function<void()> callback;  // Call actions pushed from code
  int line = 0;                // line of the script file, 0 for actions pushed from code
  std::string source;          // name of the script file, empty for actions pushed from code

  // "line 3" / "run.txt:3" / "" for a code action; used to prefix messages about the action.
  std::string Where() const;
  // The action written back in the script syntax.
  std::string ToString() const;
};

// An action of `kind` at `target`, with its text and number; the key, callback and source stay empty.
ScriptAction MakeScriptAction(ScriptActionKind kind, std::string target = {}, std::string text = {}, int number = -1);

// Parses script text; throws EScriptError naming source and line for the first bad line.
std::vector<ScriptAction> ParseUserScript(std::string_view text, std::string_view source = "script");

// Key name to code and modifiers ("Ctrl+Enter"); nothing for an unknown name.
std::optional<std::pair<std::uint16_t, std::uint8_t>> ParseKeyName(std::string_view name);
std::string KeyName(std::uint16_t key, std::uint8_t shift = 0);

class UserScript {
 public:
  using SelectHook = std::function<void(const std::string& reference)>;

  // The process-wide queue that the message loops read unless an application is given another one.
  static UserScript& Global();

  // Filling the queue.
  void Push(ScriptAction action);
  void Load(std::string_view text, std::string_view source = "script");  // appends; throws EScriptError
  void LoadFile(const std::string& path);  // throws EScriptError naming the file when it cannot be read
  UserScript& Click(std::string name);
  UserScript& Focus(std::string name);
  UserScript& Type(std::string text);
  UserScript& Key(std::uint16_t key, std::uint8_t shift = 0);
  UserScript& SetText(std::string name, std::string text);
  UserScript& Check(std::string name, bool on);
  UserScript& Choose(std::string name, int index);
  UserScript& ChooseText(std::string name, std::string text);
  UserScript& Page(std::string name, int index);
  UserScript& Item(std::string name, int index, std::string text);
  UserScript& Close(std::string form_name = {});
  UserScript& Wait(std::uint32_t ms);
  UserScript& Select(std::string reference);
  UserScript& Call(std::function<void()> callback, std::string label = "callback");

  // Taking actions.
  bool Empty() const { return queue_.empty(); }
  std::size_t Size() const { return queue_.size(); }
  std::optional<ScriptAction> Pop();
  const std::deque<ScriptAction>& Pending() const { return queue_; }
  void Clear() { queue_.clear(); }

  // Virtual time each action takes before the next one (default 0); the loop advances the clock by it.
  void SetActionTime(std::uint32_t ms) { action_time_ms_ = ms; }
  std::uint32_t ActionTime() const { return action_time_ms_; }

  // The host's range selection for "select REF" (process-wide; empty: "select" is a script error when it runs).
  static void SetSelectHook(SelectHook hook);
  static const SelectHook& GetSelectHook();

  // Named callbacks for "call NAME" (process-wide).
  static void RegisterCall(const std::string& name, std::function<void()> callback);
  static void UnregisterCall(const std::string& name);
  static std::function<void()> FindCall(const std::string& name);

 private:
  std::deque<ScriptAction> queue_;
  std::uint32_t action_time_ms_ = 0;
};

}  // namespace numbra::platform
