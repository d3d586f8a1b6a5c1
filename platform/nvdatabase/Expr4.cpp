// Tag keys, filters and relation sorts: a small parser for the expression forms
// the tables use, and their evaluation against a record image.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "nvdatabase/internal.h"

namespace nvdb {

namespace {

// Turns an expression text into a typed tree, then evaluates that tree against the raw bytes of a
// record. Parsing is recursive descent with one method per precedence level, from .OR. down to
// fields, constants and calls. Types are checked while nodes are built, so evaluation has no error
// path. A Char node knows its text width and evaluation appends exactly that many bytes, which
// gives fixed-length keys that compare byte by byte. Expr::parse must succeed before key or truth
// yield anything but empty or false. Field nodes point into the table's field list, so a tree is
// usable only while those elements stay in place.
enum class Kind { Field, Const, Str, Concat, Eq, Not, And, Or, Deleted, Ascend, Descend, Natural };

struct Value {
  VType t = VType::Char;
  std::string s;
  double n = 0;
  bool b = false;
};

}  // namespace

// The kind decides which members count: field for Field, number for Const, strLen and strDec for
// Str. One-operand kinds use a alone, two-operand kinds use both a and b, and len stays 0 for Num
// and Logical results.
struct Node {
  Kind kind = Kind::Const;
  VType type = VType::Char;
  unsigned len = 0;  // text width for Char results
  const FIELD4* field = nullptr;
  double number = 0;
  // With the default below, STR(X) without further arguments gives ten characters and no decimals.
  int strLen = 10;
  int strDec = 0;
  std::shared_ptr<Node> a, b;
};

namespace {

std::shared_ptr<Node> newNode(Kind k) {
  auto n = std::make_shared<Node>();
  n->kind = k;
  return n;
}

// Expressions longer than this are refused; the tables' are a few dozen bytes.
constexpr size_t kMaxExpression = 1000;
// Counts nested parentheses, function arguments and .NOT., which recurse and so use stack. Chains
// such as A + B + C are parsed in loops and are bounded by kMaxExpression instead.
constexpr int kMaxDepth = 64;

bool iequal(const std::string& x, const char* y) {
  size_t n = std::strlen(y);
  if (x.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(x[i])) != std::toupper(static_cast<unsigned char>(y[i]))) return false;
  return true;
}

// A natural key of a text of n bytes: every run of digits becomes a marker,
// its length without leading zeros and those digits, so runs compare by
// value; letters compare without case. At most two bytes per byte of text
// and two more, padded to that width so that a descending sort (which
// inverts the bytes) still puts a shorter name after a longer one it
// begins.
unsigned naturalKeyLength(unsigned n) { return 2 * n + 2; }

// Appends exactly width bytes to out, which may already hold the left part of a longer key. Outer
// blanks are dropped, inner ones kept. "a 007b" becomes A, blank, the marker 0, a length byte of
// 1, 7, B, then zero padding, so it equals the key of "A 7b".
void naturalKey(const char* text, size_t n, unsigned width, std::string& out) {
  const size_t start = out.size();
  size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= '0' && c <= '9') {
      size_t end = i;
      while (end < n && text[end] >= '0' && text[end] <= '9') ++end;
      // The last digit is kept even if it is zero, so "000" is a number of length 1 rather than an
      // empty run.
      size_t first = i;
      while (first + 1 < end && text[first] == '0') ++first;
      // The marker sorts a number where its first digit would: after
      // blanks and most punctuation, before letters.
      out.push_back('0');
      // The length comes before the digits, so 9 (length 1) sorts before 10 (length 2) although
      // its digit is larger.
      out.push_back(static_cast<char>(end - first));
      out.append(text + first, end - first);
      i = end;
      continue;
    }
    out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    ++i;
  }
  // Cutting first keeps the subtraction below from wrapping around.
  if (out.size() - start > width) out.resize(start + width);
  out.append(start + width - out.size(), '\0');
}

class Parser {
 public:
  Parser(DATA4* data, const std::string& text) : d_(data), s_(text) {}

  // Succeeds only if the whole text is consumed. A leftover ')' is reported as a parenthesis
  // error, other leftovers as an unknown operator. On failure out may hold a partial tree, which
  // the caller must discard.
  int run(std::shared_ptr<Node>& out) {
    int rc = parseOr(out, 0);
    if (rc != 0) return rc;
    skipBlanks();
    if (p_ != s_.size()) return s_[p_] == ')' ? e4rightMissing : e4unrecOperator;
    return 0;
  }

 private:
  void skipBlanks() {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
  }
  // Matches a dotted operator such as ".AND." without case.
  bool dotted(const char* word) {
    skipBlanks();
    size_t n = std::strlen(word);
    if (p_ + n > s_.size()) return false;
    if (!iequal(s_.substr(p_, n), word)) return false;
    p_ += n;
    return true;
  }
  // Like dotted, moves past the blanks even without a match, but past the character only on a
  // match.
  bool punct(char c) {
    skipBlanks();
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }

  // Lowest precedence: A .OR. B .AND. C groups as A .OR. (B .AND. C), because each operand is a
  // whole parseAnd. Parentheses and function arguments re-enter here with depth + 1, so this one
  // test bounds both.
  int parseOr(std::shared_ptr<Node>& out, int depth) {
    if (depth > kMaxDepth) return e4info;
    int rc = parseAnd(out, depth);
    while (rc == 0 && dotted(".OR.")) {
      std::shared_ptr<Node> rhs;
      if ((rc = parseAnd(rhs, depth)) != 0) break;
      rc = logical(Kind::Or, out, rhs);
    }
    return rc;
  }
  int parseAnd(std::shared_ptr<Node>& out, int depth) {
    int rc = parseNot(out, depth);
    while (rc == 0 && dotted(".AND.")) {
      std::shared_ptr<Node> rhs;
      if ((rc = parseNot(rhs, depth)) != 0) break;
      rc = logical(Kind::And, out, rhs);
    }
    return rc;
  }
  // Binds looser than '=', so .NOT. A = 1 negates the comparison. It recurses into itself without
  // passing parseOr, hence its own depth test.
  int parseNot(std::shared_ptr<Node>& out, int depth) {
    if (dotted(".NOT.")) {
      if (depth > kMaxDepth) return e4info;
      std::shared_ptr<Node> inner;
      int rc = parseNot(inner, depth + 1);
      if (rc != 0) return rc;
      if (inner->type != VType::Logical) return e4typeSub;
      out = newNode(Kind::Not);
      out->type = VType::Logical;
      out->a = inner;
      return 0;
    }
    return parseCompare(out, depth);
  }
  // Replaces lhs with a node holding the old lhs and rhs, so repeated operators group to the left.
  int logical(Kind k, std::shared_ptr<Node>& lhs, std::shared_ptr<Node>& rhs) {
    if (lhs->type != VType::Logical || rhs->type != VType::Logical) return e4typeSub;
    auto n = newNode(k);
    n->type = VType::Logical;
    n->a = lhs;
    n->b = rhs;
    lhs = n;
    return 0;
  }
  // Takes at most one '=', and only between numbers. In A = B = C the second '=' is left over and
  // fails the parse.
  int parseCompare(std::shared_ptr<Node>& out, int depth) {
    int rc = parseSum(out, depth);
    if (rc != 0) return rc;
    if (punct('=')) {
      std::shared_ptr<Node> rhs;
      if ((rc = parseSum(rhs, depth)) != 0) return rc;
      if (out->type != VType::Num || rhs->type != VType::Num) return e4typeSub;
      auto n = newNode(Kind::Eq);
      n->type = VType::Logical;
      n->a = out;
      n->b = rhs;
      out = n;
    }
    return 0;
  }
  int parseSum(std::shared_ptr<Node>& out, int depth) {
    int rc = parsePrimary(out, depth);
    while (rc == 0 && punct('+')) {
      std::shared_ptr<Node> rhs;
      if ((rc = parsePrimary(rhs, depth)) != 0) break;
      if (out->type != VType::Char || rhs->type != VType::Char) return e4typeSub;
      auto n = newNode(Kind::Concat);
      n->type = VType::Char;
      // The widths add up because both sides are appended at full width, blanks included. This
      // keeps the right part at a fixed position in the key.
      n->len = out->len + rhs->len;
      n->a = out;
      n->b = rhs;
      out = n;
    }
    return rc;
  }
  std::string word() {
    skipBlanks();
    size_t start = p_;
    while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_')) ++p_;
    return s_.substr(start, p_ - start);
  }
  int parseNumberConst(double& v) {
    skipBlanks();
    size_t start = p_;
    if (p_ < s_.size() && s_[p_] == '-') ++p_;
    while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '.')) ++p_;
    // The scan above accepts several dots, so the end pointer is checked too: "1.2.3" converts
    // only up to "1.2" and is refused.
    auto r = std::from_chars(s_.data() + start, s_.data() + p_, v);
    if (r.ec != std::errc() || r.ptr != s_.data() + p_) return e4unrecValue;
    return 0;
  }
  // A '-' starts a negative constant here; there is no subtraction, so A - 1 stops after A and run
  // reports the rest.
  int parsePrimary(std::shared_ptr<Node>& out, int depth) {
    skipBlanks();
    if (p_ >= s_.size()) return e4unrecValue;
    char c = s_[p_];
    if (c == '(') {
      ++p_;
      int rc = parseOr(out, depth + 1);
      if (rc != 0) return rc;
      return punct(')') ? 0 : e4rightMissing;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      double v = 0;
      int rc = parseNumberConst(v);
      if (rc != 0) return rc;
      out = newNode(Kind::Const);
      out->type = VType::Num;
      out->number = v;
      return 0;
    }
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') return e4unrecValue;
    std::string name = word();
    skipBlanks();
    // A name followed by '(' is a function even if a field has the same name, while DELETED
    // without parentheses is looked up as a field.
    if (p_ < s_.size() && s_[p_] == '(') {
      ++p_;
      return parseFunction(name, out, depth);
    }
    if (p_ + 1 < s_.size() && s_[p_] == '-' && s_[p_ + 1] == '>') {
      // alias->FIELD: the alias must be the table's own.
      p_ += 2;
      if (!iequal(name, d_->aliasName.c_str())) return e4dataName;
      name = word();
    }
    return fieldRef(name, out);
  }
  // The first field whose name matches without case wins. Type codes not listed in the switch are
  // read as raw text of the field's width.
  int fieldRef(const std::string& name, std::shared_ptr<Node>& out) {
    for (const FIELD4& f : d_->fields) {
      if (!iequal(name, f.name)) continue;
      out = newNode(Kind::Field);
      out->field = &f;
      switch (f.type) {
        case 'N':
        case 'F':
          out->type = VType::Num;
          break;
        case 'L':
          out->type = VType::Logical;
          break;
        default:
          out->type = VType::Char;
          out->len = f.len;
          break;
      }
      return 0;
    }
    return e4unrecValue;
  }
  int intArg(int& v, int lo, int hi) {
    double d = 0;
    int rc = parseNumberConst(d);
    if (rc != 0) return rc;
    // The range is tested before the cast, so the conversion to int cannot overflow. 5.0 passes as
    // 5, while 5.5 is refused.
    if (d < lo || d > hi || d != std::floor(d)) return e4unrecValue;
    v = static_cast<int>(d);
    return 0;
  }
  int parseFunction(const std::string& name, std::shared_ptr<Node>& out, int depth) {
    if (iequal(name, "DELETED")) {
      if (!punct(')')) return e4numParms;
      out = newNode(Kind::Deleted);
      out->type = VType::Logical;
      return 0;
    }
    if (iequal(name, "STR")) {
      std::shared_ptr<Node> arg;
      int rc = parseOr(arg, depth + 1);
      if (rc != 0) return rc;
      if (arg->type != VType::Num) return e4typeSub;
      out = newNode(Kind::Str);
      out->a = arg;
      out->type = VType::Char;
      if (punct(',')) {
        if ((rc = intArg(out->strLen, 1, 255)) != 0) return rc;
        if (punct(',')) {
          if ((rc = intArg(out->strDec, 0, 15)) != 0) return rc;
          // Decimals need room for the point and one digit before it: STR(X,5,3) fits 1.234,
          // STR(X,4,3) is refused.
          if (out->strDec > 0 && out->strDec + 2 > out->strLen) return e4unrecValue;
        }
      }
      out->len = static_cast<unsigned>(out->strLen);
      return punct(')') ? 0 : e4rightMissing;
    }
    if (iequal(name, "NATURAL")) {
      std::shared_ptr<Node> arg;
      int rc = parseOr(arg, depth + 1);
      if (rc != 0) return rc;
      if (arg->type != VType::Char) return e4typeSub;
      out = newNode(Kind::Natural);
      out->a = arg;
      out->type = VType::Char;
      // Must be the same width textOf passes to naturalKey, or the key would not match the
      // declared length.
      out->len = naturalKeyLength(arg->len);
      return punct(')') ? 0 : e4rightMissing;
    }
    bool asc = iequal(name, "ASCEND");
    if (asc || iequal(name, "DESCEND")) {
      std::shared_ptr<Node> arg;
      int rc = parseOr(arg, depth + 1);
      if (rc != 0) return rc;
      // Logical values have no key encoding, so they cannot be sorted on.
      if (arg->type == VType::Logical) return e4typeSub;
      out = newNode(asc ? Kind::Ascend : Kind::Descend);
      out->a = arg;
      out->type = VType::Char;
      // Eight is the number of bytes encodeNumber appends; text keeps its width.
      out->len = arg->type == VType::Num ? 8 : arg->len;
      return punct(')') ? 0 : e4rightMissing;
    }
    return e4unrecFunction;
  }

  DATA4* d_;
  const std::string& s_;
  size_t p_ = 0;
};

// Appends len characters, right-aligned. A value that does not fit becomes asterisks: 12345 at
// width 4 gives "****".
void formatStr(double v, int len, int dec, std::string& out) {
  // Also turns negative zero into plain zero, which would otherwise print with a minus sign.
  if (v == 0 || std::isnan(v)) v = 0;
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, v);
  if (n < 0 || n > len)
    out.append(static_cast<size_t>(len), '*');
  else
    out.append(buf, static_cast<size_t>(n));
}

double numberOf(const Node& n, const char* record);
bool truthOf(const Node& n, const char* record);

// Appends the text of a Char node.
void textOf(const Node& n, const char* record, std::string& out) {
  switch (n.kind) {
    case Kind::Field:
      out.append(record + n.field->offset, n.field->len);
      break;
    case Kind::Str:
      formatStr(numberOf(*n.a, record), n.strLen, n.strDec, out);
      break;
    case Kind::Concat:
      textOf(*n.a, record, out);
      textOf(*n.b, record, out);
      break;
    case Kind::Natural: {
      std::string text;
      textOf(*n.a, record, text);
      naturalKey(text.data(), text.size(), n.len, out);
      break;
    }
    case Kind::Ascend:
    case Kind::Descend: {
      // Remembers where this part begins, so that a descending part of a concatenation inverts its
      // own bytes and leaves those before it alone.
      size_t start = out.size();
      if (n.a->type == VType::Num)
        encodeNumber(numberOf(*n.a, record), out);
      else
        textOf(*n.a, record, out);
      if (n.kind == Kind::Descend)
        for (size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~static_cast<unsigned char>(out[i]));
      break;
    }
    default:
      break;
  }
}

// The parser gives type Num to constants and numeric fields only, so these two cases cover its
// trees.
double numberOf(const Node& n, const char* record) {
  if (n.kind == Kind::Const) return n.number;
  if (n.kind == Kind::Field) return parseNumber(record + n.field->offset, n.field->len);
  return 0;
}

bool truthOf(const Node& n, const char* record) {
  switch (n.kind) {
    case Kind::Field: {
      Str4len s(record + n.field->offset, n.field->len);
      return s.isTrue() != 0;
    }
    case Kind::Deleted:
      // The first byte of a record image is its deletion flag.
      return record[0] == '*';
    case Kind::Not:
      return !truthOf(*n.a, record);
    case Kind::And:
      return truthOf(*n.a, record) && truthOf(*n.b, record);
    case Kind::Or:
      return truthOf(*n.a, record) || truthOf(*n.b, record);
    case Kind::Eq:
      // Exact comparison works for decimals because constants and field texts go through the same
      // conversion: a field holding "0.10" equals the constant 0.1.
      return numberOf(*n.a, record) == numberOf(*n.b, record);
    default:
      return false;
  }
}

}  // namespace

// The old tree is dropped first and the new one stored only on success, so after a failure key
// gives an empty string and truth gives false.
int Expr::parse(DATA4* data, const std::string& text) {
  root_.reset();
  source_ = text;
  if (text.empty() || text.size() > kMaxExpression) return e4unrecValue;
  for (unsigned char c : text)
    if (c < 0x20 && c != '\t') return e4unrecValue;
  std::shared_ptr<Node> root;
  Parser p(data, text);
  int rc = p.run(root);
  if (rc != 0) return rc;
  root_ = root;
  type_ = root->type;
  // A Logical root has len 0, matching the empty key that key produces for it.
  keyLen_ = type_ == VType::Num ? 8 : root->len;
  return 0;
}

void Expr::key(const char* record, std::string& out) const {
  out.clear();
  if (!root_) return;
  if (type_ == VType::Num)
    encodeNumber(numberOf(*root_, record), out);
  else if (type_ == VType::Char)
    textOf(*root_, record, out);
}

bool Expr::truth(const char* record) const { return root_ && type_ == VType::Logical && truthOf(*root_, record); }

// Appends eight bytes whose unsigned byte order is the numeric order. Negative zero and NaN are
// folded into zero, so they share its key.
void encodeNumber(double value, std::string& out) {
  if (value == 0 || std::isnan(value)) value = 0;
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Positive numbers get the sign bit set, negative ones are inverted entirely so that larger
  // magnitudes sort lower. The leading bytes become 3F FF for -2, 40 0F for -1, 80 00 for 0 and BF
  // F0 for 1.
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  // Most significant byte first, whatever the byte order of the machine.
  for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((bits >> (i * 8)) & 0xFF));
}

// Reads at most len bytes, so the field needs no terminator. Text after the number is ignored;
// blank, unreadable, out-of-range or infinite input gives 0.
double parseNumber(const char* text, unsigned len) {
  unsigned i = 0;
  while (i < len && text[i] == ' ') ++i;
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
  if (i < len && text[i] == '+') ++i;
  double v = 0;
  auto r = std::from_chars(text + i, text + len, v);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// Stops at the first character that is not a digit, so "12.7" gives 12 and a blank field gives 0.
long parseLong(const char* text, unsigned len) {
  unsigned i = 0;
  while (i < len && text[i] == ' ') ++i;
  bool neg = false;
  if (i < len && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  // A field wider than a long holds saturates rather than wrapping.
  long v = 0;
  for (; i < len && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tests before multiplying, since signed overflow is undefined. With a 32-bit long, 214748364
    // followed by 8 exceeds the limit of 214748363 and saturates, while a following 7 still fits.
    if (v > (std::numeric_limits<long>::max() - digit) / 10) {
      v = std::numeric_limits<long>::max();
      break;
    }
    v = v * 10 + digit;
  }
  // Since v is at most the maximum, negating it cannot overflow; a saturated negative ends one
  // above the smallest long.
  return neg ? -v : v;
}

}  // namespace nvdb
