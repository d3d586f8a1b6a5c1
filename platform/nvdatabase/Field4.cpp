// Engine strings and fields of the current record: assignment and reading as
// text, integer, double and logical.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <strings.h>

#include "nvdatabase/internal.h"

namespace {

// Right-aligned in width; asterisks when it does not fit, as xBase writes an
// overflowing number.
void putNumber(char* dst, unsigned width, const char* text, int n) {
  if (n < 0 || static_cast<unsigned>(n) > width) {
    std::memset(dst, '*', width);
    return;
  }
  std::memset(dst, ' ', width - static_cast<unsigned>(n));
  std::memcpy(dst + (width - static_cast<unsigned>(n)), text, static_cast<size_t>(n));
}

// Powers of ten that fit an unsigned 64-bit number.
constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull};

// Writes the decimal digits of v, the last at end - 1; the start.
char* digitsBackward(char* end, uint64_t v, unsigned minDigits) {
  unsigned written = 0;
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
    ++written;
  } while (v != 0 || written < minDigits);
  return end;
}

// What "%.*f" writes for a finite value that is below 2^63 in magnitude,
// with up to 18 decimals, computed exactly from the value's binary digits
// and rounded half to even as printf rounds in the C library's default
// rounding mode; false for the rest. A bulk run stores three such numbers
// per point, and the general formatter costs several times this.
bool exactFixed(double value, unsigned dec, char* buf, int& n) {
  if (dec >= std::size(kPow10)) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return false;
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  // |value| = mantissa * 2^exponent
  const int exponent = (biased == 0 ? 1 : biased) - 1075;
  uint64_t whole = 0;
  uint64_t fraction = 0;
  if (exponent >= 0) {
    if (exponent > 10) return false;  // 2^63 and above
    whole = mantissa << exponent;
  } else {
    const int shift = -exponent;
    // Below that the decimals are below half a unit of the last place
    // (mantissa * 10^18 < 2^113): all zero, and no tie.
    if (shift < 114) {
      const uint64_t low = shift >= 64 ? mantissa : mantissa & ((uint64_t{1} << shift) - 1);
      whole = shift >= 64 ? 0 : mantissa >> shift;
      const unsigned __int128 scaled = static_cast<unsigned __int128>(low) * kPow10[dec];
      const unsigned __int128 one = static_cast<unsigned __int128>(1) << shift;
      fraction = static_cast<uint64_t>(scaled >> shift);
      const unsigned __int128 rest = scaled & (one - 1);
      const unsigned __int128 half = one >> 1;
      const bool lastOdd = dec > 0 ? (fraction & 1) != 0 : (whole & 1) != 0;
      if (rest > half || (rest == half && lastOdd)) {
        if (++fraction == kPow10[dec]) {
          fraction = 0;
          ++whole;
        }
      }
    }
  }
  char tmp[48];
  char* end = tmp + sizeof tmp;
  char* p = end;
  if (dec > 0) {
    p = digitsBackward(p, fraction, dec);
    *--p = '.';
  }
  p = digitsBackward(p, whole, 1);
  if (negative) *--p = '-';
  n = static_cast<int>(end - p);
  std::memcpy(buf, p, static_cast<size_t>(n));
  return true;
}

void formatDouble(char* dst, unsigned width, unsigned dec, double value) {
  if (!std::isfinite(value)) {
    std::memset(dst, '*', width);
    return;
  }
  if (value == 0) value = 0;  // no "-0.00"
  // Both write what printf's "%.*f" writes in the C locale; to_chars takes
  // what the exact short path leaves (huge magnitudes, many decimals).
  char buf[400];
  int n = -1;
  if (!exactFixed(value, dec, buf, n)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, static_cast<int>(dec));
    n = r.ec == std::errc() ? static_cast<int>(r.ptr - buf) : -1;
  }
  putNumber(dst, width, buf, n);
}

}  // namespace

void Str4::assign(const char* text) { assign(text, text ? static_cast<unsigned>(std::strlen(text)) : 0u); }

void Str4::assign(const char* text, unsigned length) {
  char* p = ptr();
  if (!p) return;
  unsigned width = len();
  unsigned n = length < width ? length : width;
  if (n) std::memmove(p, text, n);
  if (width > n) std::memset(p + n, ' ', width - n);
  changed();
}

void Str4::assignLong(long value) {
  char* p = ptr();
  if (!p) return;
  // What "%ld" writes, without printf's machinery: a bulk run stores several
  // per point.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  putNumber(p, len(), buf, static_cast<int>(r.ptr - buf));
  changed();
}

void Str4::assignDouble(double value) {
  char* p = ptr();
  if (!p) return;
  formatDouble(p, len(), 0, value);
  changed();
}

void Str4::set(char ch) {
  char* p = ptr();
  if (!p) return;
  std::memset(p, ch, len());
  changed();
}

Str4::operator long() const { return nvdb::parseLong(ptr(), len()); }
Str4::operator double() const { return nvdb::parseNumber(ptr(), len()); }

int Str4::isTrue() const {
  const char* p = ptr();
  unsigned n = len();
  for (unsigned i = 0; p && i < n; ++i) {
    if (p[i] == ' ') continue;
    return p[i] == 'T' || p[i] == 't' || p[i] == 'Y' || p[i] == 'y';
  }
  return 0;
}

void Str4large::setLen(unsigned length) {
  if (length > kMax) length = kMax;
  if (length > len_) std::memset(buf_ + len_, ' ', length - len_);
  len_ = length;
  buf_[len_] = 0;
}

Str4large::Str4large(const char* text) {
  size_t n = text ? strnlen(text, kMax) : 0;
  if (n) std::memcpy(buf_, text, n);
  len_ = static_cast<unsigned>(n);
  buf_[len_] = 0;
}

// ---- Field4 ----

Field4::Field4(Data4& data, int number) { init(data, number); }
Field4::Field4(Data4& data, const char* name) { init(data, name); }

int Field4::init(Data4& data, const char* name) {
  data_.reset();
  index_ = -1;
  DATA4* d = data.data_.get();
  if (!d || !d->isOpen || !name) return e4fieldName;
  for (size_t i = 0; i < d->fields.size(); ++i) {
    if (strcasecmp(d->fields[i].name, name) == 0) {
      data_ = data.data_;
      index_ = static_cast<int>(i);
      return 0;
    }
  }
  if (d->code) d->code->errorCode = e4fieldName;
  return e4fieldName;
}

int Field4::init(Data4& data, int number) {
  data_.reset();
  index_ = -1;
  DATA4* d = data.data_.get();
  if (!d || !d->isOpen || number < 1 || number > static_cast<int>(d->fields.size())) return e4fieldName;
  data_ = data.data_;
  index_ = number - 1;
  return 0;
}

FIELD4* Field4::field() const {
  if (!data_ || !data_->isOpen || index_ < 0 || index_ >= static_cast<int>(data_->fields.size())) return nullptr;
  return &data_->fields[static_cast<size_t>(index_)];
}

int Field4::isValid() const { return field() != nullptr; }

char* Field4::ptr() {
  FIELD4* f = field();
  return f ? data_->rec.data() + f->offset : nullptr;
}

const char* Field4::ptr() const {
  FIELD4* f = field();
  return f ? data_->rec.data() + f->offset : empty_;
}

unsigned Field4::len() const {
  FIELD4* f = field();
  return f ? f->len : 0;
}

void Field4::changed() {
  if (field() && !data_->appending) data_->changed = true;
}

// The assignments find the field once: a bulk run assigns every field of
// every record it stores.
void Field4::assign(const char* text) { assign(text, text ? static_cast<unsigned>(std::strlen(text)) : 0u); }

void Field4::assign(const char* text, unsigned length) {
  FIELD4* f = field();
  if (!f) return;
  char* p = data_->rec.data() + f->offset;
  const unsigned width = f->len;
  const unsigned n = text ? (length < width ? length : width) : 0u;
  if (n) std::memmove(p, text, n);
  if (width > n) std::memset(p + n, ' ', width - n);
  if (!data_->appending) data_->changed = true;
}

void Field4::assignLong(long value) {
  FIELD4* f = field();
  if (!f) return;
  char* p = data_->rec.data() + f->offset;
  if (f->dec > 0 && (f->type == 'N' || f->type == 'F')) {
    formatDouble(p, f->len, f->dec, static_cast<double>(value));
  } else {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    putNumber(p, f->len, buf, static_cast<int>(r.ptr - buf));
  }
  if (!data_->appending) data_->changed = true;
}

void Field4::assignDouble(double value) {
  FIELD4* f = field();
  if (!f) return;
  formatDouble(data_->rec.data() + f->offset, f->len, f->dec, value);
  if (!data_->appending) data_->changed = true;
}

const char* Field4::name() const {
  FIELD4* f = field();
  return f ? f->name : empty_;
}
char Field4::type() const {
  FIELD4* f = field();
  return f ? f->type : 0;
}
int Field4::decimals() const {
  FIELD4* f = field();
  return f ? static_cast<int>(f->dec) : 0;
}
int Field4::number() const {
  FIELD4* f = field();
  return f ? f->number : 0;
}
Data4 Field4::data() const { return data_ ? Data4(data_.get()) : Data4(); }
