/*
 * Parses the line-based action script into ScriptAction records and keeps them in the FIFO queue
 * of a UserScript, which message loops drain with Pop. Text enters through LoadFile or Load, which
 * run ParseUserScript over every line; ParseLine splits each line word by word and checks the
 * arguments for each action kind. Code enters through the chainable builders, every one of which
 * goes through MakeScriptAction and Push. ToString, KeyName and the quoting helpers write an
 * action back in the syntax ParseLine reads. The select hook and the named callbacks live in
 * function-local statics shared by every UserScript.
 */
#include "platform/user_script.h"

#include <fstream>
#include <sstream>

#include "platform/text.h"

namespace numbra::platform {

namespace {

struct ActionName {
  const char* name;
  ScriptActionKind kind;
};

// Both directions read this table: ParseLine matches a word against the names without regard to
// case, and ActionWord maps a kind back to its lowercase word; each of the 13 kinds appears once,
// so the reverse lookup is unique.
constexpr ActionName kActionNames[] = {
    {"click", ScriptActionKind::Click},   {"focus", ScriptActionKind::Focus}, {"type", ScriptActionKind::Type},
    {"key", ScriptActionKind::Key},       {"set", ScriptActionKind::SetText}, {"check", ScriptActionKind::Check},
    {"choose", ScriptActionKind::Choose}, {"page", ScriptActionKind::Page},   {"item", ScriptActionKind::Item},
    {"close", ScriptActionKind::Close},   {"wait", ScriptActionKind::Wait},   {"select", ScriptActionKind::Select},
    {"call", ScriptActionKind::Call},
};

// Returns "?" only for a kind missing from kActionNames.
const char* ActionWord(ScriptActionKind kind) {
  for (const auto& a : kActionNames)
    if (a.kind == kind) return a.name;
  return "?";
}

struct KeyEntry {
  const char* name;
  std::uint16_t code;
};

// Several names share one code (Enter and Return, Escape and Esc, Delete and Del); KeyName writes
// back the first one listed, so a parsed "Return" is written as "Enter".
constexpr KeyEntry kKeys[] = {
    {"Enter", VK_RETURN}, {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Esc", VK_ESCAPE}, {"Tab", VK_TAB},
    {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Del", VK_DELETE}, {"Space", VK_SPACE}, {"Up", VK_UP},
    {"Down", VK_DOWN}, {"Left", VK_LEFT}, {"Right", VK_RIGHT}, {"Home", VK_HOME}, {"End", VK_END},
    {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
};

// Carriage returns are trimmed too, so a file with CRLF line ends parses like one with LF ends.
std::string_view Trim(std::string_view s) { return TrimChars(s, " \t\r"); }

// Splits off the first blank-separated word.
std::string_view NextWord(std::string_view& rest) {
  // rest is left trimmed on both sides, so an empty rest afterwards means nothing follows: for "
  // click  ok " the word is "click" and rest becomes "ok".
  rest = Trim(rest);
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
  std::string_view word = rest.substr(0, end);
  rest = Trim(rest.substr(end));
  return word;
}

// Accepts only plain decimal digits, with no sign or blanks; the 12-digit limit keeps v below
// 10^12, so the accumulation cannot overflow long long before the max check. "86400000" passes
// with max 86400000, while "-1" and "1e3" fail.
bool ParseInt(std::string_view s, long long max, long long& out) {
  if (s.empty() || s.size() > 12) return false;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  out = v;
  return true;
}

// A quoted text "..." with \" and \\ escapes; true when s is one, the text in out. Throws on an unterminated one.
bool Unquote(std::string_view s, std::string& out, const std::string& where) {
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  std::size_t i = 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
      out += s[++i];
    } else if (c == '"') {
      break;
    } else {
      out += c;
    }
  }
  if (i >= s.size()) throw EScriptError(where + ": unterminated quoted text", 0);
  // Only blanks may follow the closing quote, so "ab" x is an error rather than the text ab.
  if (!Trim(s.substr(i + 1)).empty()) throw EScriptError(where + ": text after the closing quote", 0);
  return true;
}

// Inverse of Unquote: only the quote and the backslash get a backslash, e.g. a"b becomes "a\"b".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// True for texts that would not read back unchanged unquoted: an empty text (which type and select
// reject), a leading or trailing blank or tab (trimmed away on parsing), or a leading quote (taken
// as quoted text).
bool NeedsQuotes(const std::string& s) {
  return s.empty() || s.front() == ' ' || s.back() == ' ' || s.front() == '"' || s.front() == '\t' ||
         s.back() == '\t';
}

// Builds one action from a trimmed, non-empty, non-comment line; every error is an EScriptError
// that carries the line number and a message prefixed "source:number".
ScriptAction ParseLine(std::string_view line, int number, std::string_view source) {
  const std::string where = std::string(source) + ":" + std::to_string(number);
  auto fail = [&](const std::string& message) -> EScriptError {
    return EScriptError(where + ": " + message, number);
  };
  std::string_view rest = line;
  std::string word(NextWord(rest));
  ScriptAction a;
  a.line = number;
  a.source = std::string(source);
  bool known = false;
  // There is no break, but the names are unique, so at most one matches; "CLICK" and "click" give
  // the same kind.
  for (const auto& n : kActionNames)
    if (SameText(word, n.name)) {
      a.kind = n.kind;
      known = true;
    }
  if (!known) throw fail("unknown action '" + word + "'");
  // verb is the canonical lowercase word, so messages read the same whatever case the script used.
  const std::string verb = ActionWord(a.kind);

  // A name is a single blank-free word, so control names cannot contain blanks.
  auto need_name = [&]() {
    std::string name(NextWord(rest));
    if (name.empty()) throw fail("'" + verb + "' needs a control name");
    return name;
  };
  auto no_more = [&]() {
    if (!rest.empty()) throw fail("unexpected text after '" + verb + "': '" + std::string(rest) + "'");
  };
  // The rest of the line as a text: quoted, or trimmed as it stands.
  auto rest_text = [&](bool allow_empty) {
    std::string text;
    try {
      // rest was already trimmed by NextWord, so an unquoted text is the rest exactly as it
      // stands; an unterminated quote is rethrown with this line's number.
      if (!Unquote(rest, text, where)) text = std::string(rest);
    } catch (const EScriptError& e) {
      throw EScriptError(e.what(), number);
    }
    // An empty text passes when the caller allows it or when it was written as a quoted "", so
    // type "" is accepted but a bare type is not.
    if (text.empty() && !allow_empty && (rest.empty() || rest.front() != '"'))
      throw fail("'" + verb + "' needs a text");
    return text;
  };
  // An index, or a quoted text for the item's text.
  auto index_or_text = [&](const char* what) {
    if (rest.empty()) throw fail("'" + verb + "' needs " + what);
    // A leading quote selects the text form, marked by number -1; Unquote then makes sure the
    // quoted text ends the line.
    if (rest.front() == '"') {
      a.text = rest_text(true);
      a.number = -1;
      return;
    }
    std::string_view w = NextWord(rest);
    long long v = 0;
    // Indexes run from 0 to 1000000, so the cast to int cannot overflow.
    if (!ParseInt(w, 1000000, v)) throw fail("'" + std::string(w) + "' is not an index (a number from 0, or \"text\")");
    a.number = static_cast<int>(v);
    no_more();
  };

  switch (a.kind) {
    case ScriptActionKind::Click:
    case ScriptActionKind::Focus:
      a.target = need_name();
      no_more();
      break;
    case ScriptActionKind::Type:
      // type takes the whole rest of the line: type hello world types "hello world".
      a.text = rest_text(false);
      break;
    case ScriptActionKind::Key: {
      std::string name(NextWord(rest));
      if (name.empty()) throw fail("'key' needs a key name");
      no_more();
      // Modifiers and the key are resolved together, e.g. Shift+Tab gives VK_TAB with ssShift; the
      // name as written is kept in text.
      auto key = ParseKeyName(name);
      if (!key) throw fail("unknown key '" + name + "'");
      a.key = key->first;
      a.shift = key->second;
      a.text = name;
      break;
    }
    case ScriptActionKind::SetText:
      a.target = need_name();
      // An empty text is allowed here, so set can clear a control.
      a.text = rest_text(true);
      break;
    case ScriptActionKind::Check: {
      a.target = need_name();
      std::string state(NextWord(rest));
      no_more();
      // A missing state word reaches the error as an empty '' quote.
      if (SameText(state, "on") || SameText(state, "1") || SameText(state, "yes") || SameText(state, "true"))
        a.number = 1;
      else if (SameText(state, "off") || SameText(state, "0") || SameText(state, "no") || SameText(state, "false"))
        a.number = 0;
      else
        throw fail("'check' needs on or off, not '" + state + "'");
      break;
    }
    case ScriptActionKind::Choose:
      a.target = need_name();
      index_or_text("an item index or \"text\"");
      break;
    case ScriptActionKind::Page:
      a.target = need_name();
      index_or_text("a page index or \"caption\"");
      break;
    case ScriptActionKind::Item: {
      a.target = need_name();
      std::string_view w = NextWord(rest);
      long long v = 0;
      // Unlike choose and page, item has no text form for its index; the text that follows may be
      // empty.
      if (!ParseInt(w, 1000000, v)) throw fail("'item' needs an item index, not '" + std::string(w) + "'");
      a.number = static_cast<int>(v);
      a.text = rest_text(true);
      break;
    }
    case ScriptActionKind::Close:
      // The form name is optional; an empty target stands for the active form.
      a.target = std::string(NextWord(rest));
      no_more();
      break;
    case ScriptActionKind::Wait: {
      std::string_view w = NextWord(rest);
      no_more();
      long long v = 0;
      // Wait is limited to 86400000 ms, which also fits the int in number.
      if (!ParseInt(w, 86400000, v)) throw fail("'wait' needs milliseconds from 0 to 86400000, not '" + std::string(w) + "'");
      a.number = static_cast<int>(v);
      break;
    }
    case ScriptActionKind::Select:
      a.text = rest_text(false);
      break;
    case ScriptActionKind::Call:
      // The call name goes into text with an empty target; the callback is looked up by that name
      // later.
      a.text = need_name();
      no_more();
      break;
  }
  return a;
}

// Function-local statics are built on first use, whatever the order of static initialization
// across files.
UserScript::SelectHook& SelectHookSlot() {
  static UserScript::SelectHook hook;
  return hook;
}

// CaseInsensitiveLess makes call names match regardless of case, and the map holds one callback
// per name.
std::map<std::string, std::function<void()>, CaseInsensitiveLess>& CallTable() {
  static std::map<std::string, std::function<void()>, CaseInsensitiveLess> table;
  return table;
}

}  // namespace

// Modifier words are peeled off up to each '+'. Trace: "Ctrl+Shift+F5" gives shift ssCtrl|ssShift
// = 5 and F5 = VK_F1 + 4 = 116. A '+' as the last character stops the peeling, so "Ctrl+" is
// looked up whole and fails. An unknown modifier returns nothing.
std::optional<std::pair<std::uint16_t, std::uint8_t>> ParseKeyName(std::string_view name) {
  std::uint8_t shift = 0;
  for (;;) {
    std::size_t plus = name.find('+');
    if (plus == std::string_view::npos || plus + 1 >= name.size()) break;
    std::string_view mod = name.substr(0, plus);
    if (SameText(mod, "Shift"))
      shift |= ssShift;
    else if (SameText(mod, "Ctrl") || SameText(mod, "Control"))
      shift |= ssCtrl;
    else if (SameText(mod, "Alt"))
      shift |= ssAlt;
    else
      return std::nullopt;
    name.remove_prefix(plus + 1);
  }
  for (const auto& k : kKeys)
    if (SameText(name, k.name)) return std::make_pair(k.code, shift);
  // Only F1 to F12 are accepted: ParseInt's max of 12 rejects "F13" and n >= 1 rejects "F0".
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    long long n = 0;
    if (ParseInt(name.substr(1), 12, n) && n >= 1) return std::make_pair(static_cast<std::uint16_t>(VK_F1 + n - 1), shift);
  }
  return std::nullopt;
}

// Modifiers are written in the order Ctrl, Alt, Shift whatever the bits; a code outside the table
// is written as "#" plus its number, e.g. 65 gives "#65".
std::string KeyName(std::uint16_t key, std::uint8_t shift) {
  std::string out;
  if (shift & ssCtrl) out += "Ctrl+";
  if (shift & ssAlt) out += "Alt+";
  if (shift & ssShift) out += "Shift+";
  if (key >= VK_F1 && key <= VK_F12) return out + "F" + std::to_string(key - VK_F1 + 1);
  for (const auto& k : kKeys)
    if (k.code == key) return out + k.name;
  return out + "#" + std::to_string(key);
}

std::string ScriptAction::Where() const {
  if (line <= 0) return {};
  if (source.empty()) return "line " + std::to_string(line);
  return source + ":" + std::to_string(line);
}

// Inverse of ParseLine: texts that NeedsQuotes flags are quoted, so the output parses back to the
// same action.
std::string ScriptAction::ToString() const {
  std::string out = ActionWord(kind);
  auto text_arg = [&] { return NeedsQuotes(text) ? Quote(text) : text; };
  switch (kind) {
    case ScriptActionKind::Click:
    case ScriptActionKind::Focus:
      return out + " " + target;
    case ScriptActionKind::Type:
    case ScriptActionKind::Select:
      return out + " " + text_arg();
    case ScriptActionKind::Key:
      return out + " " + KeyName(key, shift);
    case ScriptActionKind::SetText:
      return out + " " + target + " " + text_arg();
    case ScriptActionKind::Check:
      return out + " " + target + (number ? " on" : " off");
    case ScriptActionKind::Choose:
    case ScriptActionKind::Page:
      // The text form is always quoted, because the parser picks the text form only from a leading
      // quote.
      return out + " " + target + " " + (number >= 0 ? std::to_string(number) : Quote(text));
    case ScriptActionKind::Item:
      return out + " " + target + " " + std::to_string(number) + " " + text_arg();
    case ScriptActionKind::Close:
      return target.empty() ? out : out + " " + target;
    case ScriptActionKind::Wait:
      return out + " " + std::to_string(number);
    case ScriptActionKind::Call:
      // The call name was parsed as a single word, so it is written unquoted.
      return out + " " + text;
  }
  return out;
}

// Lines are counted from 1 with blank and comment lines included, so numbers match the file; a
// text ending in a newline yields a last empty line, which is skipped. Only a line whose first
// non-blank character is '#' is a comment.
std::vector<ScriptAction> ParseUserScript(std::string_view text, std::string_view source) {
  std::vector<ScriptAction> actions;
  int number = 0;
  std::size_t pos = 0;
  // Using <= lets a last line without a newline be parsed, and turns an empty text into one empty,
  // skipped line.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    ++number;
    if (!line.empty() && line.front() != '#') actions.push_back(ParseLine(line, number, source));
    pos = end + 1;
  }
  return actions;
}

UserScript& UserScript::Global() {
  static UserScript script;
  return script;
}

void UserScript::Push(ScriptAction action) { queue_.push_back(std::move(action)); }

void UserScript::Load(std::string_view text, std::string_view source) {
  // Parse everything first, so a bad line adds nothing.
  auto actions = ParseUserScript(text, source);
  for (auto& a : actions) queue_.push_back(std::move(a));
}

void UserScript::LoadFile(const std::string& path) {
  // Binary mode keeps any \r, which Trim removes per line.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EScriptError(path + ": cannot read the script file");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw EScriptError(path + ": cannot read the script file");
  Load(buffer.str(), path);
}

// Actions leave in the order they were pushed.
std::optional<ScriptAction> UserScript::Pop() {
  if (queue_.empty()) return std::nullopt;
  ScriptAction a = std::move(queue_.front());
  queue_.pop_front();
  return a;
}

// line stays 0 and source empty, which Where treats as an action pushed from code.
ScriptAction MakeScriptAction(ScriptActionKind kind, std::string target, std::string text, int number) {
  ScriptAction a;
  a.kind = kind;
  a.target = std::move(target);
  a.text = std::move(text);
  a.number = number;
  return a;
}

UserScript& UserScript::Click(std::string name) {
  // The comma operator pushes first and then returns *this, so builder calls chain.
  return Push(MakeScriptAction(ScriptActionKind::Click, std::move(name))), *this;
}
UserScript& UserScript::Focus(std::string name) {
  return Push(MakeScriptAction(ScriptActionKind::Focus, std::move(name))), *this;
}
UserScript& UserScript::Type(std::string text) {
  return Push(MakeScriptAction(ScriptActionKind::Type, {}, std::move(text))), *this;
}
UserScript& UserScript::Key(std::uint16_t key, std::uint8_t shift) {
  ScriptAction a = MakeScriptAction(ScriptActionKind::Key);
  a.key = key;
  a.shift = shift;
  // text holds the key's name, as it does for a parsed key action.
  a.text = KeyName(key, shift);
  Push(std::move(a));
  return *this;
}
UserScript& UserScript::SetText(std::string name, std::string text) {
  return Push(MakeScriptAction(ScriptActionKind::SetText, std::move(name), std::move(text))), *this;
}
UserScript& UserScript::Check(std::string name, bool on) {
  return Push(MakeScriptAction(ScriptActionKind::Check, std::move(name), {}, on ? 1 : 0)), *this;
}
UserScript& UserScript::Choose(std::string name, int index) {
  return Push(MakeScriptAction(ScriptActionKind::Choose, std::move(name), {}, index)), *this;
}
UserScript& UserScript::ChooseText(std::string name, std::string text) {
  // number -1 marks the text form, as the parser does, so ToString writes the text quoted.
  return Push(MakeScriptAction(ScriptActionKind::Choose, std::move(name), std::move(text), -1)), *this;
}
UserScript& UserScript::Page(std::string name, int index) {
  return Push(MakeScriptAction(ScriptActionKind::Page, std::move(name), {}, index)), *this;
}
UserScript& UserScript::Item(std::string name, int index, std::string text) {
  return Push(MakeScriptAction(ScriptActionKind::Item, std::move(name), std::move(text), index)), *this;
}
UserScript& UserScript::Close(std::string form_name) {
  return Push(MakeScriptAction(ScriptActionKind::Close, std::move(form_name))), *this;
}
UserScript& UserScript::Wait(std::uint32_t ms) {
  return Push(MakeScriptAction(ScriptActionKind::Wait, {}, {}, static_cast<int>(ms))), *this;
}
UserScript& UserScript::Select(std::string reference) {
  return Push(MakeScriptAction(ScriptActionKind::Select, {}, std::move(reference))), *this;
}
UserScript& UserScript::Call(std::function<void()> callback, std::string label) {
  ScriptAction a = MakeScriptAction(ScriptActionKind::Call, {}, std::move(label));
  a.callback = std::move(callback);
  Push(std::move(a));
  return *this;
}

// One hook for the whole process; setting it replaces the previous one.
void UserScript::SetSelectHook(SelectHook hook) { SelectHookSlot() = std::move(hook); }
const UserScript::SelectHook& UserScript::GetSelectHook() { return SelectHookSlot(); }

void UserScript::RegisterCall(const std::string& name, std::function<void()> callback) {
  // Registering an existing name, in any case, replaces its callback.
  CallTable()[name] = std::move(callback);
}
void UserScript::UnregisterCall(const std::string& name) { CallTable().erase(name); }
std::function<void()> UserScript::FindCall(const std::string& name) {
  auto it = CallTable().find(name);
  // Returns a copy of the callback, or an empty function when the name is unknown, so callers must
  // test it before calling.
  return it == CallTable().end() ? std::function<void()>{} : it->second;
}

}  // namespace numbra::platform
