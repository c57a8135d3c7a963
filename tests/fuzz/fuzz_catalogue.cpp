// The catalogue parser on arbitrary bytes, as a language file a user drops into Langs/: its code page is decoded,
// its texts read with their escapes decoded, and its patterns formatted with arguments through Format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/catalogue.h"
#include "frame/messages.h"
#include "platform/format.h"
#include "platform/locale.h"

namespace {

// Keys whose texts the library formats with arguments, and ones it shows as they stand.
const char* const kKeys[] = {"ERROR_INFO", "qnt.data.read_err", "qnt.param_err", "MB_ERROR", "language"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  numbra::LoadLanguageFromText(text, "fuzz.lng");
  for (const char* key : kKeys) {
    (void)numbra::GetLangText(key, true);
    (void)numbra::GetLangText(key, false, "default");
    try {
      (void)numbra::FormatLangText(key, {std::string("text"), 12, 2.5}, true);
    } catch (const numbra::platform::EConvertError&) {
      // A pattern that does not fit its arguments is refused, never printed past them.
    }
  }
  numbra::FreeLanguage();
  return 0;
}
