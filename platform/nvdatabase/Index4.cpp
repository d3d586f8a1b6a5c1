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

#include "nvdatabase/internal.h"

namespace nvdb {

namespace {

constexpr const char* kMagic = "nvdatabase index 1";
constexpr size_t kMaxTags = 47;
constexpr size_t kMaxTagName = 32;
constexpr unsigned kMaxKeyLen = 240;
constexpr long kMaxIndexFile = 64 * 1024;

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
  std::string tmp = path + ".XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) return e4create;
  bool ok = fchmod(fd, 0644) == 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            fsync(fd) == 0;
  ::close(fd);
  if (!ok || rename(name.data(), path.c_str()) != 0) {
    unlink(name.data());
    return e4create;
  }
  return 0;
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
  std::string k;
  int rc = forEachRecord([&](long n, const char* r) {
    for (size_t i = 0; i < tags.size(); ++i) {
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
    for (size_t j = 0; j < list.size(); ++j) {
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
  rc = d->buildTags(idx->tags);
  if (rc < 0) return d->fail(rc);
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
