// Index tags: their definitions in a small file beside the table, their keys
// in memory, built from the table when the index is opened or rebuilt.
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "nvdatabase/internal.h"

namespace nvdb {

namespace {

constexpr const char* kMagic = "nvdatabase index 1";
constexpr size_t kMaxTags = 47;
constexpr size_t kMaxTagName = 32;
constexpr unsigned kMaxKeyLen = 240;
constexpr long kMaxIndexFile = 64 * 1024;
// Keys between two calls of the engine's index progress.
constexpr uint64_t kKeysPerProgress = 16384;

// The table's engine told how far its index's keys are.
void tellIndexProgress(const DATA4* d, uint64_t done, uint64_t total) {
  if (d->code && d->code->onIndexProgress) d->code->onIndexProgress(static_cast<long>(done), static_cast<long>(total));
}

bool validTagName(const std::string& name) {
  if (name.empty() || name.size() > kMaxTagName || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

int makeTag(DATA4* data, const std::string& name, const char* expression, const char* filter, int unique,
            std::shared_ptr<TAG4>& out) {
  if (!validTagName(name)) return e4tagName;
  if (unique != 0 && unique != r4unique && unique != r4uniqueContinue) return e4tagInfo;
  auto t = std::make_shared<TAG4>();
  t->data = data;
  t->name = name;
  for (char& c : t->name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  t->unique = unique;
  if (!expression) return e4tagInfo;
  int rc = t->key.parse(data, expression);
  if (rc != 0) return rc;
  if (t->key.type() == VType::Logical) return e4typeSub;
  if (t->key.keyLength() == 0 || t->key.keyLength() > kMaxKeyLen) return e4tagInfo;
  if (filter && *filter) {
    t->filterText = filter;
    if ((rc = t->filter.parse(data, filter)) != 0) return rc;
    if (t->filter.type() != VType::Logical) return e4typeSub;
  }
  out = t;
  return 0;
}

bool hasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20) return true;
  return false;
}

}  // namespace

std::string indexPathFor(const std::string& tablePath) {
  size_t slash = tablePath.find_last_of('/');
  size_t dot = tablePath.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return tablePath + ".kvx";
  return tablePath.substr(0, dot) + ".kvx";
}

int makeTags(DATA4* data, const TAG4INFO* info, std::vector<std::shared_ptr<TAG4>>& out) {
  out.clear();
  if (!info) return e4tagInfo;
  for (const TAG4INFO* t = info; t->name; ++t) {
    if (out.size() >= kMaxTags) return e4tagInfo;
    if (t->descending != 0) return e4tagInfo;
    std::shared_ptr<TAG4> tag;
    int rc = makeTag(data, t->name, t->expression, t->filter, t->unique, tag);
    if (rc != 0) return rc;
    for (const auto& other : out)
      if (strcasecmp(other->name.c_str(), tag->name.c_str()) == 0) return e4tagName;
    if (hasControl(tag->key.source()) || hasControl(tag->filterText)) return e4tagInfo;
    out.push_back(tag);
  }
  return out.empty() ? e4tagInfo : 0;
}

int writeIndexFile(const std::string& path, const std::vector<std::shared_ptr<TAG4>>& tags) {
  std::string text = std::string(kMagic) + "\n";
  for (const auto& t : tags)
    text += t->name + "\t" + std::to_string(t->unique) + "\t" + t->key.source() + "\t" + t->filterText + "\n";
  std::string tmp = path + ".~XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) return e4create;
  bool ok = modeSetOrNotKept(fd, 0644) && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            fsync(fd) == 0;
  ::close(fd);
  if (!ok || rename(name.data(), path.c_str()) != 0) {
    unlink(name.data());
    return e4create;
  }
  return 0;
}

namespace {

constexpr char kKeysMagic[] = "nvdatabase keys 1\n";
constexpr size_t kKeysMagicLen = sizeof kKeysMagic - 1;

// FNV-1a, 64 bits: a torn or damaged key file is told from a whole one.
constexpr uint64_t kDigestStart = 14695981039346656037ull;
uint64_t digest(const unsigned char* p, size_t n, uint64_t h = kDigestStart) {
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

void putLE(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A tag as its definition line: two sets of keys are alike only for tags
// defined alike.
std::string tagDefinition(const TAG4& t) {
  return t.name + "\t" + std::to_string(t.unique) + "\t" + t.key.source() + "\t" + t.filterText;
}

// What tells the table the keys were made from: its stamp and its layout.
void putTable(std::string& out, const DATA4& d, const FileStamp& s) {
  putLE(out, static_cast<uint64_t>(s.size), 8);
  putLE(out, static_cast<uint64_t>(s.sec), 8);
  putLE(out, static_cast<uint64_t>(s.nsec), 8);
  putLE(out, static_cast<uint64_t>(d.count), 4);
  putLE(out, d.headerLen, 4);
  putLE(out, d.recordLen, 4);
}

// Reads little-endian numbers and bytes from a buffer, never past its end.
class Reader {
 public:
  Reader(const unsigned char* p, size_t n) : p_(p), end_(p + n) {}
  bool get(uint64_t& v, int bytes) {
    if (static_cast<size_t>(end_ - p_) < static_cast<size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
    p_ += bytes;
    return true;
  }
  bool bytes(size_t n, std::string_view& out) {
    if (static_cast<size_t>(end_ - p_) < n) return false;
    out = std::string_view(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }
  bool atEnd() const { return p_ == end_; }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
};

}  // namespace

std::string keysPathFor(const std::string& tablePath) {
  std::string path = indexPathFor(tablePath);
  path.back() = 'k';  // ".kvx" -> ".kvk"
  return path;
}

int writeKeyFile(const DATA4* d) {
  if (!d->index || d->fd < 0) return e4create;
  const FileStamp stamp = d->stamp();
  if (stamp.size < 0) return e4create;
  std::string out(kKeysMagic, kKeysMagicLen);
  putTable(out, *d, stamp);
  putLE(out, static_cast<uint32_t>(d->index->builtResult), 4);
  putLE(out, d->index->tags.size(), 4);
  for (const auto& t : d->index->tags) {
    const std::string def = tagDefinition(*t);
    putLE(out, def.size(), 2);
    out += def;
    putLE(out, t->entries.size(), 4);
    for (const Entry& e : t->entries) {
      const std::string_view k = e.key.view();
      putLE(out, k.size(), 2);
      out.append(k.data(), k.size());
      putLE(out, e.rec, 4);
    }
  }
  putLE(out, digest(reinterpret_cast<const unsigned char*>(out.data()), out.size()), 8);

  // Written whole under another name and renamed: a reader finds the old
  // file, the new one, or none. Not synced: a file lost or torn by a power
  // cut is found out by its digest and the keys are built again.
  const std::string path = keysPathFor(d->path);
  std::string tmp = path + ".~XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    unlink(path.c_str());
    return e4create;
  }
  bool ok = modeSetOrNotKept(fd, 0644);
  for (size_t at = 0; ok && at < out.size();) {
    const ssize_t w = write(fd, out.data() + at, out.size() - at);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) at += static_cast<size_t>(w);
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok || rename(name.data(), path.c_str()) != 0) {
    unlink(name.data());
    unlink(path.c_str());
    return e4create;
  }
  return 0;
}

bool readKeyFile(const DATA4* d, std::vector<std::shared_ptr<TAG4>>& tags, int& builtResult) {
  auto fail = [&tags]() {
    for (auto& t : tags) t->entries.clear();
    return false;
  };
  const int fd = ::open(keysPathFor(d->path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Bounded by what the table can hold: every record in every tag, each
  // with the longest key.
  const uint64_t most = kKeysMagicLen + 64 + tags.size() * (2 + static_cast<uint64_t>(kMaxIndexFile) + 4) +
                        static_cast<uint64_t>(d->count) * tags.size() * (2 + kMaxKeyLen + 4);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kKeysMagicLen + 8) ||
      static_cast<uint64_t>(st.st_size) > most) {
    ::close(fd);
    return false;
  }
  // The file read, its digest checked and its keys filed are a third of
  // the progress each; the first two go by the bytes, a few megabytes at a
  // time.
  constexpr size_t kBytesPerProgress = size_t{4} << 20;
  const uint64_t keys = static_cast<uint64_t>(d->count) * tags.size();
  const uint64_t steps = 3 * keys;
  std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
  auto tellBytes = [&](uint64_t part, size_t at) {
    tellIndexProgress(d, part * keys + keys * at / bytes.size(), steps);
  };
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t r = read(fd, bytes.data() + got, std::min(kBytesPerProgress, bytes.size() - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
    tellBytes(0, got);
  }
  ::close(fd);
  if (got != bytes.size()) return false;
  const size_t body = bytes.size() - 8;
  Reader tail(bytes.data() + body, 8);
  uint64_t sum = 0, made = kDigestStart;
  for (size_t at = 0; at < body; at += kBytesPerProgress) {
    made = digest(bytes.data() + at, std::min(kBytesPerProgress, body - at), made);
    tellBytes(1, std::min(body, at + kBytesPerProgress));
  }
  if (!tail.get(sum, 8) || sum != made) return false;
  if (std::memcmp(bytes.data(), kKeysMagic, kKeysMagicLen) != 0) return false;

  std::string expected;
  putTable(expected, *d, d->stamp());
  Reader in(bytes.data() + kKeysMagicLen, body - kKeysMagicLen);
  std::string_view table;
  if (!in.bytes(expected.size(), table) || table != expected) return false;
  uint64_t result = 0, tagCount = 0;
  if (!in.get(result, 4) || (result != 0 && result != r4unique) || !in.get(tagCount, 4) || tagCount != tags.size())
    return false;
  uint64_t done = 2 * keys;
  for (auto& t : tags) {
    t->entries.clear();
    uint64_t n = 0, count = 0;
    std::string_view def;
    if (!in.get(n, 2) || !in.bytes(n, def) || def != tagDefinition(*t) || !in.get(count, 4) ||
        count > static_cast<uint64_t>(d->count))
      return fail();
    const Entry* last = nullptr;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t len = 0, rec = 0;
      std::string_view key;
      if (!in.get(len, 2) || len > kMaxKeyLen || !in.bytes(len, key) || !in.get(rec, 4) || rec < 1 ||
          rec > static_cast<uint64_t>(d->count))
        return fail();
      const auto r = static_cast<uint32_t>(rec);
      // In the tag's order, and a unique tag with one record a key: what
      // a build leaves, so that a seek finds what it would have.
      if (last && !EntryLess::less(last->key.view(), last->rec, key, r)) return fail();
      if (last && t->unique != 0 && last->key.view() == key) return fail();
      auto it = t->entries.insert(t->entries.end(), Entry{Key(key), r});
      last = &*it;
      if (++done % kKeysPerProgress == 0) tellIndexProgress(d, done, steps);
    }
  }
  if (!in.atEnd()) return fail();
  builtResult = static_cast<int>(result);
  return true;
}

int readIndexFile(DATA4* data, const std::string& path, std::vector<std::shared_ptr<TAG4>>& out) {
  out.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return e4index;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && static_cast<long>(text.size()) <= kMaxIndexFile)
    text.append(buf, n);
  std::fclose(f);
  if (static_cast<long>(text.size()) > kMaxIndexFile) return e4index;
  size_t pos = text.find('\n');
  if (pos == std::string::npos || text.compare(0, pos, kMagic) != 0) return e4index;
  ++pos;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) return e4index;  // a cut-off last line
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    std::string parts[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
      size_t tab = i < 3 ? line.find('\t', start) : std::string::npos;
      if (i < 3 && tab == std::string::npos) return e4index;
      parts[i] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      start = tab + 1;
    }
    int unique = 0;
    if (parts[1] == "20")
      unique = r4unique;
    else if (parts[1] == "25")
      unique = r4uniqueContinue;
    else if (parts[1] != "0")
      return e4index;
    if (out.size() >= kMaxTags) return e4index;
    std::shared_ptr<TAG4> tag;
    if (makeTag(data, parts[0], parts[2].c_str(), parts[3].c_str(), unique, tag) != 0) return e4index;
    out.push_back(tag);
  }
  return out.empty() ? e4index : 0;
}

}  // namespace nvdb

int DATA4::buildTags(std::vector<std::shared_ptr<TAG4>>& tags) const {
  // Each tag's keys are gathered, sorted once and filed in their order: a
  // tree filed at its end takes every entry in constant time and in the
  // order of memory, where a million keys filed in record order would each
  // search the tree and reach all over memory for it.
  std::vector<std::vector<nvdb::Entry>> gathered(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    tags[i]->entries.clear();
    gathered[i].reserve(static_cast<size_t>(count));
  }
  // Each record read, then each key filed, is a step of the progress.
  const uint64_t steps = 2 * static_cast<uint64_t>(count) * tags.size();
  uint64_t done = 0;
  std::string k;
  int rc = forEachRecord([&](long n, const char* r) {
    for (size_t i = 0; i < tags.size(); ++i) {
      if (++done % nvdb::kKeysPerProgress == 0) nvdb::tellIndexProgress(this, done, steps);
      if (!tags[i]->in(r)) continue;
      tags[i]->key.key(r, k);
      gathered[i].push_back(nvdb::Entry{nvdb::Key(k), static_cast<uint32_t>(n)});
    }
    return true;
  });
  if (rc != 0) return rc;
  int result = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    TAG4& t = *tags[i];
    std::vector<nvdb::Entry>& list = gathered[i];
    std::sort(list.begin(), list.end());
    // Keys a filter left out count as filed.
    done += static_cast<uint64_t>(count) - list.size();
    for (size_t j = 0; j < list.size(); ++j) {
      if (++done % nvdb::kKeysPerProgress == 0) nvdb::tellIndexProgress(this, done, steps);
      // A unique tag keeps the first record of a key, as the records
      // were read: entries of one key are in record order.
      if (t.unique != 0 && !t.entries.empty() && list[j].key.view() == t.entries.rbegin()->key.view()) {
        if (t.unique == r4unique) result = r4unique;
        continue;
      }
      t.entries.insert(t.entries.end(), std::move(list[j]));
    }
    std::vector<nvdb::Entry>().swap(list);
  }
  return result;
}

// ---- Index4 ----

int Index4::open(Data4& data, const char* name) {
  data_.reset();
  DATA4* d = data.data_.get();
  if (!d || !d->isOpen || name) return e4parm;
  if (d->index) {
    data_ = data.data_;
    return 0;
  }
  auto idx = std::make_unique<INDEX4>();
  idx->path = nvdb::indexPathFor(d->path);
  int rc = nvdb::readIndexFile(d, idx->path, idx->tags);
  if (rc != 0) return d->fail(rc);
  // A duplicate key does not keep the index from opening; what the build
  // found is kept for the reindex that asks for it.
  const nvdb::FileStamp before = d->stamp();
  int built = 0;
  if (nvdb::readKeyFile(d, idx->tags, built)) {
    rc = built;
  } else {
    rc = d->buildTags(idx->tags);
    if (rc < 0) return d->fail(rc);
  }
  // From now on the table may change: keys left standing would be taken
  // for its keys after a crash. The close writes them again.
  if (!d->readOnly) unlink(nvdb::keysPathFor(d->path).c_str());
  idx->builtResult = rc;
  idx->builtStamp = before;
  d->index = std::move(idx);
  d->index->builtVersion = ++d->version;
  data_ = data.data_;
  return 0;
}

int Index4::create(Data4& data, const TAG4INFO* tags, const char* name) {
  data_.reset();
  DATA4* d = data.data_.get();
  if (!d || !d->isOpen || name) return e4parm;
  if (d->readOnly) return d->fail(e4create);
  int rc = d->writeCurrent();
  if (rc != 0) return rc;
  auto idx = std::make_unique<INDEX4>();
  idx->path = nvdb::indexPathFor(d->path);
  if ((rc = nvdb::makeTags(d, tags, idx->tags)) != 0) return d->fail(rc);
  if ((rc = d->buildTags(idx->tags)) != 0) return rc < 0 ? d->fail(rc) : rc;
  if ((rc = nvdb::writeIndexFile(idx->path, idx->tags)) != 0) return d->fail(rc);
  if (d->index) {
    for (auto& t : d->index->tags) t->live = false;
    d->selected = nullptr;
  }
  d->index = std::move(idx);
  ++d->version;
  data_ = data.data_;
  return 0;
}

int Index4::isValid() const { return data_ && data_->isOpen && data_->index; }

int Index4::close() {
  if (!isValid()) return 0;
  DATA4* d = data_.get();
  int rc = d->writeCurrent();
  for (auto& t : d->index->tags) t->live = false;
  d->index.reset();
  d->selected = nullptr;
  ++d->version;
  data_.reset();
  return rc;
}

// ---- Tag4 ----

Tag4::Tag4(Data4& data, const char* name) { init(data, name); }

int Tag4::init(Data4& data, const char* name) {
  data_.reset();
  tag_.reset();
  name_.clear();
  DATA4* d = data.data_.get();
  if (!d || !d->isOpen || !name) return e4tagName;
  data_ = data.data_;
  name_ = name;
  if (current()) return 0;
  data_.reset();
  name_.clear();
  return d->fail(e4tagName);
}

TAG4* Tag4::current() const {
  if (!data_ || !data_->isOpen) return nullptr;
  if (tag_ && tag_->live) return tag_.get();
  tag_.reset();
  if (!data_->index) return nullptr;
  for (auto& t : data_->index->tags)
    if (strcasecmp(t->name.c_str(), name_.c_str()) == 0) {
      tag_ = t;
      return t.get();
    }
  return nullptr;
}

int Tag4::isValid() const { return current() != nullptr; }
const char* Tag4::alias() const { return current() ? tag_->name.c_str() : ""; }
int Tag4::unique() const { return current() ? tag_->unique : 0; }
int Tag4::unique(short code) {
  if (!current()) return e4parm;
  if (code != 0 && code != r4unique && code != r4uniqueContinue) return e4parm;
  // Whether a duplicate is reported now depends on the new code: the next
  // reindex builds the keys again.
  if (tag_->unique != code && data_->index) data_->index->builtVersion = 0;
  tag_->unique = code;
  return 0;
}
const char* Tag4::expr() const { return current() ? tag_->key.source().c_str() : ""; }
const char* Tag4::filter() const { return current() ? tag_->filterText.c_str() : ""; }
