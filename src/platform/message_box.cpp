/*
 * Routes message boxes through one replaceable sink held in a function-local static and guarded by
 * a mutex. MessageBox copies the sink under the lock and calls it outside, so a sink may itself
 * call SetMessageBoxSink or MessageBox without deadlock. Any answer is then checked against the
 * buttons that the request's flags describe.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/text.h"

namespace numbra::platform {
namespace {

std::mutex g_mutex;
MessageBoxSink& Sink() {
  static MessageBoxSink sink;
  return sink;
}

}  // namespace

std::vector<int> MessageBoxRequest::buttonResults() const {
  switch (buttons()) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    // MB_OK and any unlisted button code give a single OK button.
    default: return {IDOK};
  }
}

int MessageBoxRequest::defaultResult() const {
  const auto results = buttonResults();
  std::size_t index = 0;
  if ((flags & MB_DEFMASK) == MB_DEFBUTTON2) index = 1;
  if ((flags & MB_DEFMASK) == MB_DEFBUTTON3) index = 2;
  // A default button beyond the box's buttons, such as MB_DEFBUTTON3 on a Yes/No box, falls back
  // to the first button.
  return index < results.size() ? results[index] : results.front();
}

bool MessageBoxRequest::accepts(int result) const {
  for (int r : buttonResults())
    if (r == result) return true;
  return false;
}

int DefaultMessageBoxSink(const MessageBoxRequest& request) {
  std::string line = request.caption.empty() ? request.text : request.caption + ": " + request.text;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return request.defaultResult();
}

int MessageBox(std::string_view text, std::string_view caption, std::uint32_t flags) {
  MessageBoxRequest request{std::string(text), std::string(caption), flags};
  MessageBoxSink sink;
  {
    std::lock_guard lock(g_mutex);
    sink = Sink();
  }
  // An empty sink, the initial state or one restored by installing an empty function, uses the
  // standard-error sink.
  int answer = sink ? sink(request) : DefaultMessageBoxSink(request);
  if (request.accepts(answer)) return answer;
  if (request.buttons() == MB_OK) return IDOK;
  return request.defaultResult();
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
  std::lock_guard lock(g_mutex);
  // The old sink is moved out before the new one is stored, so the caller gets back exactly what
  // was installed.
  MessageBoxSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

std::string_view MessageBoxResultName(int result) {
  switch (result) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "";
  }
}

int MessageBoxResultFromName(std::string_view name) {
  // Relies on the results being the consecutive numbers 1 to 7; since each of them has a name, an
  // empty name matches none and gives 0.
  for (int r = IDOK; r <= IDNO; ++r)
    if (SameText(name, MessageBoxResultName(r))) return r;
  return 0;
}

}  // namespace numbra::platform
