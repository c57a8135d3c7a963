// The values of the spreadsheet model: Variant and VariantArray.
#include "platform/spreadsheet.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/spreadsheet_internal.h"

namespace numbra::platform {

using namespace spreadsheet_internal;

// ---- Variant ----------------------------------------------------------------------------------------------

struct Variant::Shared {
  // Starts at 1 for the Variant that creates the Shared; each further holder adds one through
  // Retain.
  std::atomic<std::uint32_t> refs{1};
  std::string text;
  VariantArray array;
};

// Only the count must change atomically, so relaxed ordering is enough for the increment.
void Variant::Retain() const { v_.shared_->refs.fetch_add(1, std::memory_order_relaxed); }

void Variant::Release() {
  // acq_rel ensures the holder that drops the last reference sees every earlier write before
  // deleting; the kind is reset afterwards so this Variant no longer reaches the shared block.
  if (v_.shared_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete v_.shared_;
  kind_ = Kind::Empty;
}

Variant::Variant(std::string v) : kind_(Kind::String) { v_.shared_ = new Shared{{1}, std::move(v), {}}; }

Variant::Variant(VariantArray array) : kind_(Kind::Array) { v_.shared_ = new Shared{{1}, {}, std::move(array)}; }

// Reuses the string constructor so the message sits in the shared text, and only the kind changes;
// AsString therefore accepts errors too.
Variant Variant::Error(std::string text) {
  Variant v(std::move(text));
  v.kind_ = Kind::Error;
  return v;
}

double Variant::AsDouble() const {
  switch (kind_) {
    case Kind::Integer: return v_.int_;
    case Kind::Double: return v_.dbl_;
    // Booleans count as numbers here: true gives 1.0 and false gives 0.0.
    case Kind::Boolean: return v_.bool_ ? 1.0 : 0.0;
    default: Fail("Type mismatch: the value is not a number");
  }
}

std::int32_t Variant::AsInteger() const {
  if (kind_ == Kind::Integer) return v_.int_;
  if (kind_ == Kind::Double) {
    // The negated test also rejects NaN; any magnitude of 2^31 or more fails, and the cast then
    // truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
    if (!(std::fabs(v_.dbl_) < 2147483648.0)) Fail("Overflow: the value does not fit a 32-bit integer");
    return static_cast<std::int32_t>(v_.dbl_);
  }
  if (kind_ == Kind::Boolean) return v_.bool_ ? 1 : 0;
  Fail("Type mismatch: the value is not a number");
}

bool Variant::AsBoolean() const {
  if (kind_ != Kind::Boolean) Fail("Type mismatch: the value is not a Boolean");
  return v_.bool_;
}

const std::string& Variant::AsString() const {
  if (kind_ != Kind::String && kind_ != Kind::Error) Fail("Type mismatch: the value is not a text");
  return v_.shared_->text;
}

const VariantArray& Variant::AsArray() const& {
  if (kind_ != Kind::Array) Fail("Type mismatch: the value is not an array");
  return v_.shared_->array;
}

// Returns by value, so the result stays usable after the temporary Variant is gone.
VariantArray Variant::AsArray() && {
  if (kind_ != Kind::Array) Fail("Type mismatch: the value is not an array");
  return v_.shared_->array;
}

std::string Variant::ToText() const {
  switch (kind_) {
    case Kind::Empty: return {};
    case Kind::Array: Fail("Type mismatch: an array has no text");
    // Every kind other than Empty and Array is formatted with the "General" format.
    default: return FormatValue(*this, "General");
  }
}

bool Variant::operator==(const Variant& o) const {
  // When IsNumber holds for both sides, they compare through AsDouble, so their kinds may differ.
  if (IsNumber() && o.IsNumber()) return AsDouble() == o.AsDouble();
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Empty: return true;
    case Kind::Boolean: return v_.bool_ == o.v_.bool_;
    case Kind::String:
    // A String and an Error with the same text are unequal, because the kinds were compared first.
    case Kind::Error: return v_.shared_->text == o.v_.shared_->text;
    case Kind::Array: {
      const VariantArray &a = v_.shared_->array, &b = o.v_.shared_->array;
      if (a.Rows() != b.Rows() || a.Cols() != b.Cols()) return false;
      // Compares element by element with 1-based subscripts, recursing through operator== for
      // nested values.
      for (int r = 1; r <= a.Rows(); ++r)
        for (int c = 1; c <= a.Cols(); ++c)
          if (!(a(r, c) == b(r, c))) return false;
      return true;
    }
    default: return false;
  }
}

VariantArray::VariantArray(int rows, int cols, std::vector<Variant> values)
    : rows_(rows), cols_(cols), v_(std::move(values)) {
  // The product is taken in size_t so it cannot overflow int; a 2 x 3 array needs exactly 6
  // values.
  if (rows < 0 || cols < 0 || v_.size() != static_cast<size_t>(rows) * static_cast<size_t>(cols))
    Fail("The array of values does not have " + std::to_string(rows) + " x " + std::to_string(cols) + " elements");
}

const Variant& VariantArray::operator()(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) Fail("Subscript out of range");
  // Row-major storage: in a 4-column array, (2, 3) maps to index 1 * 4 + 2 = 6.
  return v_[static_cast<size_t>(row - 1) * cols_ + (col - 1)];
}

Variant& VariantArray::operator()(int row, int col) {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) Fail("Subscript out of range");
  return v_[static_cast<size_t>(row - 1) * cols_ + (col - 1)];
}

}  // namespace numbra::platform
