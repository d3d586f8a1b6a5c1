// The table file: header and field descriptors, the current record, append,
// update, delete and pack, and the movers in record or tag order.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "nvdatabase/internal.h"

namespace {

constexpr unsigned kMaxFields = 255;
constexpr unsigned kMaxRecordLen = 65535;
constexpr long kMaxRecords = 0x7FFFFFFF;
constexpr char kEof = 0x1A;
// Held appended records are written out once they take this much memory.
constexpr size_t kMaxTailBytes = size_t{32} << 20;
// Size of a block of held records, and of the first block to begin with.
constexpr size_t kTailBlockBytes = size_t{1} << 20;
constexpr size_t kFirstTailBlock = size_t{64} << 10;
// Bytes read at once by a walk through the records in record order.
constexpr long kAheadBytes = long{64} << 10;

#ifdef KV_TEST_HOOKS
// Test builds only. KV_TEST_HELD_BYTES holds that many bytes of appended
// records at most, in place of kMaxTailBytes, and
// KV_TEST_KILL_AFTER_HELD_WRITE ends the program (SIGKILL) right after the
// first held records it wrote because they grew that large: a walk stops a
// bulk run at the one moment a kill of the running program can only hit by
// chance.
size_t maxTailBytes() {
  static const size_t bytes = [] {
    const char* text = std::getenv("KV_TEST_HELD_BYTES");
    const long long n = text ? std::atoll(text) : 0;
    return n > 0 ? static_cast<size_t>(n) : kMaxTailBytes;
  }();
  return bytes;
}
void afterGrownTailWritten() {
  if (std::getenv("KV_TEST_KILL_AFTER_HELD_WRITE")) ::kill(::getpid(), SIGKILL);
}
#else
constexpr size_t maxTailBytes() { return kMaxTailBytes; }
void afterGrownTailWritten() {}
#endif

bool readAt(int fd, void* buf, size_t n, off_t off) {
  char* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = pread(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    off += r;
  }
  return true;
}

bool writeAt(int fd, const void* buf, size_t n, off_t off) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t r = pwrite(fd, p, n, off);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    off += r;
  }
  return true;
}

uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
unsigned le16(const unsigned char* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void putDate(unsigned char* p) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  p[0] = static_cast<unsigned char>(t.tm_year % 256);
  p[1] = static_cast<unsigned char>(t.tm_mon + 1);
  p[2] = static_cast<unsigned char>(t.tm_mday);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string baseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".dbf" for a name without extension; a file that exists under another case
// of the same name (tables copied from the device) is found too.
std::string resolvePath(const char* name) {
  std::string path = name;
  std::string base = baseOf(path);
  if (base.find('.') == std::string::npos) path += ".dbf";
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
  std::string dir = folderOf(path);
  base = baseOf(path);
  DIR* d = opendir(dir.c_str());
  if (!d) return path;
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, base.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  if (found.empty()) return path;
  return path.find('/') == std::string::npos ? found : dir + "/" + found;
}

void syncFolder(const std::string& path) {
  int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
}

// A new file in the table's folder, written whole and flushed before it takes
// the table's name, so a crash leaves either the old table or the new one.
// The table file made from tmp under path, never replacing a file of that
// name (one made meanwhile is the user's): a hard link where the file
// system has them, else a rename that refuses to replace, else the name
// taken first as an empty file and the table renamed over it. 0, or the
// errno of the failure (EEXIST: the name is taken); tmp is gone either way.
int placeWithoutReplacing(const std::string& tmp, const std::string& path) {
  if (link(tmp.c_str(), path.c_str()) == 0) {
    unlink(tmp.c_str());
    return 0;
  }
  int err = errno;
  // FAT32 and exFAT have no hard links.
  if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK || err == EXDEV) {
    if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
    err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP) {
      const int held = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (held < 0) {
        err = errno;
      } else {
        ::close(held);
        if (rename(tmp.c_str(), path.c_str()) == 0) return 0;
        err = errno;
        unlink(path.c_str());
      }
    }
  }
  unlink(tmp.c_str());
  return err;
}

int writeTempFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& tmp, mode_t mode) {
  tmp = path + ".~XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) return errno;
  tmp = name.data();
  bool ok = nvdb::modeSetOrNotKept(fd, mode) && writeAt(fd, bytes.data(), bytes.size(), 0) && fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(tmp.c_str());
    return err ? err : EIO;
  }
  return 0;
}

bool validFieldName(const char* name) {
  size_t n = std::strlen(name);
  if (n == 0 || n > 10) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// Header, descriptors, terminator and end-of-file marker of an empty table.
int buildHeader(const FIELD4INFO* info, std::vector<unsigned char>& out) {
  if (!info) return e4parm;
  std::vector<const FIELD4INFO*> fields;
  for (const FIELD4INFO* f = info; f->name; ++f) {
    if (fields.size() >= kMaxFields) return e4fieldName;
    fields.push_back(f);
  }
  if (fields.empty()) return e4fieldName;
  unsigned recordLen = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FIELD4INFO* f = fields[i];
    if (!validFieldName(f->name)) return e4fieldName;
    for (size_t j = 0; j < i; ++j)
      if (strcasecmp(fields[j]->name, f->name) == 0) return e4fieldName;
    if (f->nulls != 0) return e4fieldType;
    switch (std::toupper(f->type)) {
      case 'C':
        if (f->len < 1 || f->len > 254 || f->dec != 0) return e4fieldType;
        break;
      case 'N':
        if (f->len < 1 || f->len > 20 || f->dec > 15 || (f->dec > 0 && f->dec + 2 > f->len)) return e4fieldType;
        break;
      case 'L':
        if (f->len != 1 || f->dec != 0) return e4fieldType;
        break;
      default:
        return e4fieldType;
    }
    recordLen += f->len;
  }
  if (recordLen > kMaxRecordLen) return e4recordLen;
  unsigned headerLen = 32 + 32 * static_cast<unsigned>(fields.size()) + 1;
  out.assign(headerLen + 1, 0);
  out[0] = 0x03;
  putDate(&out[1]);
  put32(&out[4], 0);
  put16(&out[8], headerLen);
  put16(&out[10], recordLen);
  out[29] = 0x03;  // language driver: Windows ANSI (code page 1252)
  for (size_t i = 0; i < fields.size(); ++i) {
    unsigned char* d = &out[32 + 32 * i];
    for (size_t k = 0; k < 10 && fields[i]->name[k]; ++k)
      d[k] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(fields[i]->name[k])));
    d[11] = static_cast<unsigned char>(std::toupper(fields[i]->type));
    d[16] = static_cast<unsigned char>(fields[i]->len);
    d[17] = static_cast<unsigned char>(fields[i]->dec);
  }
  out[headerLen - 1] = 0x0D;
  out[headerLen] = kEof;
  return 0;
}

}  // namespace

// ---- DATA4 ----

DATA4::~DATA4() {
  if (fd >= 0) ::close(fd);
}

int DATA4::fail(int rc) {
  if (code && rc < 0) {
    code->errorCode = rc;
    code->systemError = 0;
  }
  return rc;
}

int DATA4::failSystem(int rc) {
  const int err = errno;
  fail(rc);
  if (code) code->systemError = err;
  return rc;
}

int DATA4::openFile(Code4& c, const std::string& name) {
  code = &c;
  path = resolvePath(name.c_str());
  readOnly = c.readOnly != 0;
  fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? r4noOpen : e4open;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return e4open;
  dev = st.st_dev;
  ino = st.st_ino;
  for (const auto& other : c.open_)
    if (other->isOpen && other->dev == dev && other->ino == ino) return e4instance;
  if (c.accessMode != OPEN4DENY_NONE && flock(fd, LOCK_EX | LOCK_NB) != 0) return e4open;
  fileLen = st.st_size;

  unsigned char head[32];
  if (fileLen < 32 || !readAt(fd, head, 32, 0)) return e4data;
  versionByte = head[0];
  headerLen = le16(&head[8]);
  recordLen = le16(&head[10]);
  uint32_t headerCount = le32(&head[4]);
  if (headerLen < 32 + 32 + 1 || recordLen < 1 || static_cast<off_t>(headerLen) > fileLen) return e4data;

  std::vector<unsigned char> hdr(headerLen);
  if (!readAt(fd, hdr.data(), headerLen, 0)) return e4data;
  unsigned pos = 32;
  unsigned offset = 1;
  fields.clear();
  fields.reserve((headerLen - 32) / 32);
  bool terminated = false;
  while (pos < headerLen) {
    if (hdr[pos] == 0x0D) {
      terminated = true;
      break;
    }
    if (pos + 32 > headerLen || fields.size() >= 2046) return e4data;
    FIELD4 f;
    f.data = this;
    f.number = static_cast<int>(fields.size()) + 1;
    std::memcpy(f.name, &hdr[pos], 11);
    f.name[11] = 0;
    if (f.name[0] == 0) return e4data;
    f.type = static_cast<char>(std::toupper(hdr[pos + 11]));
    f.len = hdr[pos + 16];
    f.dec = hdr[pos + 17];
    f.offset = offset;
    offset += f.len;
    if (offset > recordLen) return e4data;
    fields.push_back(f);
    pos += 32;
  }
  if (!terminated || fields.empty()) return e4data;

  // The records that are whole count, whatever the header says: a crash
  // between writing a record and its count, or a cut-off copy, then opens
  // with every complete record and nothing half-written.
  long whole = static_cast<long>(std::min<off_t>((fileLen - headerLen) / recordLen, kMaxRecords));
  long hc = static_cast<long>(std::min<uint32_t>(headerCount, kMaxRecords));
  count = whole;
  if (hc < whole) {
    // Records after an end-of-file marker at the counted end are not records.
    char mark = 0;
    if (readAt(fd, &mark, 1, recordOffset(hc + 1)) && mark == kEof) count = hc;
  }
  headerDirty = count != hc;

  rec.assign(recordLen, ' ');
  disk = rec;
  aliasName = baseOf(path);
  size_t dot = aliasName.find_last_of('.');
  if (dot != std::string::npos && dot > 0) aliasName.resize(dot);
  isOpen = true;
  setEof();
  return 0;
}

int DATA4::readRecord(long n, char* out, bool fresh) const {
  if (n < 1 || n > count) return r4entry;
  if (inTail(n)) {
    std::memcpy(out, tailRecord(n), recordLen);
    return 0;
  }
  const bool next = n == lastRead + 1;
  lastRead = n;
  if (!fresh) {
    if (aheadCount > 0 && aheadVersion == version && n >= aheadFirst && n < aheadFirst + aheadCount) {
      std::memcpy(out, ahead.data() + static_cast<size_t>(n - aheadFirst) * recordLen, recordLen);
      return 0;
    }
    // Records held by write-behind are not in the file yet.
    const long inFile = tailFrom > 0 ? tailFrom - 1 : count;
    if (next && n < inFile) {
      const long block = std::min<long>(std::max<long>(1, kAheadBytes / static_cast<long>(recordLen)), inFile - n + 1);
      ahead.resize(static_cast<size_t>(block) * recordLen);
      aheadCount = 0;
      if (readAt(fd, ahead.data(), ahead.size(), recordOffset(n))) {
        aheadFirst = n;
        aheadCount = block;
        aheadVersion = version;
        std::memcpy(out, ahead.data(), recordLen);
        return 0;
      }
    }
  }
  return readAt(fd, out, recordLen, recordOffset(n)) ? 0 : e4read;
}

nvdb::FileStamp DATA4::stamp() const {
  struct stat st {};
  nvdb::FileStamp s;
  if (fd < 0 || fstat(fd, &st) != 0) return s;
  s.size = st.st_size;
  s.sec = static_cast<long long>(st.st_mtim.tv_sec);
  s.nsec = st.st_mtim.tv_nsec;
  return s;
}

void DATA4::holdRecord(const char* record) {
  if (tail.empty() || tail.back().size() >= static_cast<size_t>(tailPerBlock) * recordLen) {
    tail.emplace_back();
    // The first block starts small and grows as records come: most runs
    // store a few points, and a block's full size taken up front for each
    // of them is mapped and unmapped from the system every time. Later
    // blocks are only made by long runs and are taken whole.
    const size_t full = static_cast<size_t>(tailPerBlock) * recordLen;
    tail.back().reserve(tail.size() == 1 ? std::min(full, kFirstTailBlock) : full);
  }
  tail.back().insert(tail.back().end(), record, record + recordLen);
}

int DATA4::syncTail() {
  if (tailFrom == 0) return 0;
  if (barrier) barrier();
  // The blocks one after the other, then the end-of-file marker: the same
  // bytes as one write of them all.
  off_t at = recordOffset(tailFrom);
  // A write that fails part way (a full disk) is taken back: the file keeps
  // exactly the records it had, so what a caller reports as not written is
  // not found in the table when it is opened again either.
  auto undo = [this]() {
    const int err = errno;
    const off_t start = recordOffset(tailFrom);
    if (ftruncate(fd, start) == 0 && writeAt(fd, &kEof, 1, start)) fileLen = start + 1;
    errno = err;
    return failSystem(e4write);
  };
  for (const std::vector<char>& block : tail) {
    if (!writeAt(fd, block.data(), block.size(), at)) return undo();
    at += static_cast<off_t>(block.size());
  }
  if (!writeAt(fd, &kEof, 1, at)) return undo();
  off_t end = recordOffset(count + 1) + 1;
  if (fileLen > end && ftruncate(fd, end) != 0) return failSystem(e4write);
  fileLen = end;
  tail.clear();
  tailFrom = 0;
  return 0;
}

int DATA4::forEachRecord(const std::function<bool(long, const char*)>& f) const {
  // Chunks of up to a megabyte, but never more than the table holds: a
  // small table is opened often and needs no megabyte cleared for it.
  // Records held by write-behind are not in the file yet.
  const long inFile = tailFrom > 0 ? tailFrom - 1 : count;
  const long perChunk = std::max<long>(1, std::min<long>(inFile, (1 << 20) / static_cast<long>(recordLen)));
  std::vector<char> buf(static_cast<size_t>(perChunk) * recordLen);
  for (long first = 1; first <= inFile; first += perChunk) {
    long n = std::min(perChunk, inFile - first + 1);
    if (!readAt(fd, buf.data(), static_cast<size_t>(n) * recordLen, recordOffset(first))) return e4read;
    for (long i = 0; i < n; ++i)
      if (!f(first + i, buf.data() + static_cast<size_t>(i) * recordLen)) return 0;
  }
  for (long n = inFile + 1; n <= count; ++n)
    if (!f(n, tailRecord(n))) return 0;
  return 0;
}

int DATA4::writeHeaderCount() {
  if (readOnly) return e4write;
  // The count written never runs ahead of the records in the file.
  if (syncTail() != 0) return e4write;
  unsigned char b[7];
  putDate(b);
  put32(b + 3, static_cast<uint32_t>(count));
  if (!writeAt(fd, b, sizeof b, 1)) return failSystem(e4write);
  // A table opened with a cut-off record or bytes past its end gets its
  // proper end again, so other programs read what this one counts.
  off_t end = recordOffset(count + 1) + 1;
  if (fileLen != end) {
    if (!writeAt(fd, &kEof, 1, end - 1) || ftruncate(fd, end) != 0) return failSystem(e4write);
    fileLen = end;
  }
  headerDirty = false;
  return 0;
}

void DATA4::blankRecord(char* record) const { std::memset(record, ' ', recordLen); }

int DATA4::setEof() {
  recNo = count + 1;
  blankRecord(rec.data());
  disk = rec;
  changed = false;
  appending = false;
  eofFlag = true;
  bofFlag = false;
  return r4eof;
}

int DATA4::goTo(long n, bool fresh) {
  appending = false;
  int rc = readRecord(n, rec.data(), fresh);
  if (rc != 0) {
    setEof();
    return rc;
  }
  disk = rec;
  recNo = n;
  changed = false;
  eofFlag = bofFlag = false;
  return 0;
}

int DATA4::checkUnique(const char* record, long self) const {
  if (!index) return 0;
  std::string& k = keyScratch;
  for (const auto& t : index->tags) {
    if (t->unique != r4unique || !t->in(record)) continue;
    t->key.key(record, k);
    if (self > 0 && t.get() == soughtTag && soughtVersion == version && soughtAt != t->entries.end() &&
        static_cast<long>(soughtAt->rec) == self && soughtAt->key.view() == k) {
      // The record's own entry holds the key: the entries of one key lie
      // side by side, so another holder would be next to it.
      const auto next = std::next(soughtAt);
      if (next != t->entries.end() && next->key.view() == k) return r4unique;
      if (soughtAt != t->entries.begin() && std::prev(soughtAt)->key.view() == k) return r4unique;
      continue;
    }
    for (auto it = t->entries.lower_bound(nvdb::EntryRef{k, 0}); it != t->entries.end() && it->key.view() == k; ++it)
      if (static_cast<long>(it->rec) != self) return r4unique;
  }
  return 0;
}

namespace {
// A unique tag keeps a second holder of a key out: the first one stays.
template <class Tag>
void fileEntry(Tag& t, nvdb::Entry e) {
  if (t.unique != 0) {
    auto it = t.entries.lower_bound(nvdb::EntryRef{e.key.view(), 0});
    if (it != t.entries.end() && it->key.view() == e.key.view()) return;
    // The new entry goes right before the first greater key.
    t.entries.insert(it, std::move(e));
    return;
  }
  t.entries.insert(std::move(e));
}
}  // namespace

void DATA4::indexAdd(const char* record, long n) {
  if (!index) return;
  for (const auto& t : index->tags) {
    if (!t->in(record)) continue;
    t->key.key(record, keyScratch);
    fileEntry(*t, nvdb::Entry{nvdb::Key(keyScratch), static_cast<uint32_t>(n)});
  }
}

int DATA4::findPlaces(const char* record, long n) {
  places.clear();
  placesIndex = index.get();
  placesVersion = version;
  if (!index) return 0;
  if (placeKeys.size() < index->tags.size()) placeKeys.resize(index->tags.size());
  for (const auto& t : index->tags) {
    if (!t->in(record)) continue;
    std::string& k = placeKeys[places.size()];
    t->key.key(record, k);
    Place place;
    place.tag = t.get();
    if (t->unique != 0) {
      // The first entry of the key or past it: a holder, or where the new
      // entry goes.
      place.before = t->entries.lower_bound(nvdb::EntryRef{k, 0});
      const bool held = place.before != t->entries.end() && place.before->key.view() == k;
      if (held && t->unique == r4unique) {
        places.clear();
        placesIndex = nullptr;
        return r4unique;
      }
      place.skip = held;
    } else {
      place.before = t->entries.lower_bound(nvdb::EntryRef{k, static_cast<uint32_t>(n)});
    }
    places.push_back(place);
  }
  return 0;
}

void DATA4::placeNew(const char* record, long n) {
  // Whatever ran in between (held records written, their barrier) left
  // the tags as they were, or the places are searched for again.
  if (placesIndex != index.get() || placesVersion != version) {
    places.clear();
    indexAdd(record, n);
    return;
  }
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& place = places[i];
    if (!place.skip)
      place.tag->entries.emplace_hint(place.before, nvdb::Entry{nvdb::Key(placeKeys[i]), static_cast<uint32_t>(n)});
  }
  places.clear();
  placesIndex = nullptr;
}

void DATA4::indexRemove(const char* record, long n) {
  if (!index) return;
  for (const auto& t : index->tags) {
    if (!t->in(record)) continue;
    t->key.key(record, keyScratch);
    auto it = t->entries.find(nvdb::EntryRef{keyScratch, static_cast<uint32_t>(n)});
    if (it != t->entries.end()) t->entries.erase(it);
  }
}

void DATA4::indexUpdate(const char* before, const char* after, long n) {
  if (!index) return;
  std::string& was = keyBefore;
  std::string& now = keyScratch;
  for (const auto& t : index->tags) {
    const bool wasIn = t->in(before);
    const bool nowIn = t->in(after);
    if (wasIn) t->key.key(before, was);
    if (nowIn) t->key.key(after, now);
    // A record rewritten with the same key keeps its entry (and a record a
    // unique tag kept out stays out), as removing and adding it would.
    if (wasIn && nowIn && was == now) continue;
    if (wasIn) {
      auto it = t->entries.find(nvdb::EntryRef{was, static_cast<uint32_t>(n)});
      if (it != t->entries.end()) t->entries.erase(it);
    }
    if (nowIn) fileEntry(*t, nvdb::Entry{nvdb::Key(now), static_cast<uint32_t>(n)});
  }
}

int DATA4::writeCurrent() {
  if (appending || !changed) return 0;
  if (recNo < 1 || recNo > count) {
    changed = false;
    return 0;
  }
  if (readOnly) return fail(e4write);
  int rc = checkUnique(rec.data(), recNo);
  if (rc != 0) return rc;
  if (inTail(recNo))
    std::memcpy(tailRecord(recNo), rec.data(), recordLen);
  else if (!writeAt(fd, rec.data(), recordLen, recordOffset(recNo)))
    return failSystem(e4write);
  indexUpdate(disk.data(), rec.data(), recNo);
  disk = rec;
  changed = false;
  headerDirty = true;
  ++version;
  noteChange(recNo, false);
  return 0;
}

int DATA4::moveTag(TAG4* tag, long n) {
  auto& set = tag->entries;
  bool atEnd = recNo < 1 || recNo > count;
  std::string k;
  if (!atEnd) tag->key.key(disk.data(), k);
  if (n >= 0) {
    if (n == 0) return atEnd ? setEof() : goTo(recNo);
    auto it = atEnd ? set.end() : set.upper_bound(nvdb::EntryRef{k, static_cast<uint32_t>(recNo)});
    for (long i = 1; i < n && it != set.end(); ++i) ++it;
    if (it == set.end()) return setEof();
    return goTo(it->rec);
  }
  auto it = atEnd ? set.end() : set.lower_bound(nvdb::EntryRef{k, static_cast<uint32_t>(recNo)});
  for (long i = 0; i < -n; ++i) {
    if (it == set.begin()) {
      if (set.empty()) return setEof();
      int rc = goTo(set.begin()->rec);
      if (rc != 0) return rc;
      bofFlag = true;
      return r4bof;
    }
    --it;
  }
  return goTo(it->rec);
}

int DATA4::closeTable() {
  if (!isOpen) return 0;
  int rc = 0;
  if (!readOnly) {
    int w = writeCurrent();
    if (w != 0) rc = w;  // a record its unique tag refuses is dropped
    if (syncTail() != 0 && rc == 0) rc = e4write;
    if (headerDirty && writeHeaderCount() != 0 && rc == 0) rc = e4write;
    if (fdatasync(fd) != 0 && rc == 0) rc = failSystem(e4write);
    // The keys go with a table closed whole, and are no one's otherwise:
    // the next open builds them from the records.
    if (index && rc == 0)
      nvdb::writeKeyFile(this);
    else
      unlink(nvdb::keysPathFor(path).c_str());
  }
  if (index) {
    for (auto& t : index->tags) t->live = false;
    index.reset();
  }
  selected = nullptr;
  dropReadAhead();
  if (fd >= 0) ::close(fd);
  fd = -1;
  isOpen = false;
  locked = false;
  if (code) {
    auto self = shared_from_this();
    auto& v = code->open_;
    v.erase(std::remove(v.begin(), v.end(), self), v.end());
  }
  return rc;
}

// ---- Code4 ----

Code4::Code4() = default;

Code4::~Code4() {
  closeAll();
}

int Code4::closeAll() {
  int rc = 0;
  auto tables = open_;
  for (auto& d : tables) {
    int r = d->closeTable();
    if (r != 0 && rc == 0) rc = r;
    d->code = nullptr;
  }
  open_.clear();
  return rc;
}

Data4 Code4::data(const char* alias) {
  if (!alias) return Data4();
  for (auto& d : open_)
    if (d->isOpen && strcasecmp(d->aliasName.c_str(), alias) == 0) return Data4(d.get());
  return Data4();
}

// ---- Data4 ----

Data4::Data4(DATA4* d) {
  if (d) data_ = d->shared_from_this();
}

int Data4::open(Code4& code, const char* name) {
  data_.reset();
  if (!name || !*name) return code.errorCode = e4parm;
  auto d = std::make_shared<DATA4>();
  int rc = d->openFile(code, name);
  if (rc != 0) {
    code.errorCode = rc;
    return rc;
  }
  code.open_.push_back(d);
  data_ = d;
  if (code.autoOpen) {
    // A missing or damaged index leaves the table open without tags.
    Index4 idx;
    if (access(nvdb::indexPathFor(d->path).c_str(), F_OK) == 0) idx.open(*this);
  }
  return 0;
}

int Data4::create(Code4& code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags) {
  data_.reset();
  if (!name || !*name) return code.errorCode = e4parm;
  std::vector<unsigned char> header;
  int rc = buildHeader(fields, header);
  if (rc != 0) return code.errorCode = rc;
  std::string path = name;
  if (baseOf(path).find('.') == std::string::npos) path += ".dbf";

  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (code.safety) return code.errorCode = r4noCreate;
    for (const auto& other : code.open_)
      if (other->isOpen && other->dev == st.st_dev && other->ino == st.st_ino) return code.errorCode = e4instance;
  }
  std::string tmp;
  code.systemError = 0;
  if (const int err = writeTempFile(path, header, tmp, 0644); err != 0) {
    code.systemError = err;
    return code.errorCode = e4create;
  }
  if (code.safety) {
    // A table made meanwhile is not replaced.
    if (const int err = placeWithoutReplacing(tmp, path); err != 0) {
      code.systemError = err;
      return code.errorCode = err == EEXIST ? r4noCreate : e4create;
    }
  } else if (rename(tmp.c_str(), path.c_str()) != 0) {
    code.systemError = errno;
    unlink(tmp.c_str());
    return code.errorCode = e4create;
  }
  syncFolder(path);
  // An index file left by an earlier table of this name is not this table's.
  std::string idxPath = nvdb::indexPathFor(path);
  unlink(idxPath.c_str());
  unlink(nvdb::keysPathFor(path).c_str());

  int autoOpen = code.autoOpen;
  code.autoOpen = 0;
  rc = open(code, path.c_str());
  code.autoOpen = autoOpen;
  if (rc != 0) return rc;
  if (tags) {
    Index4 idx;
    rc = idx.create(*this, tags);
    if (rc != 0) {
      // An index file the folder could not take says why.
      const int err = rc == e4create ? errno : 0;
      data_->closeTable();
      data_.reset();
      unlink(path.c_str());
      unlink(idxPath.c_str());
      code.systemError = err;
      return code.errorCode = rc;
    }
  }
  return 0;
}

int Data4::close() {
  if (!data_) return 0;
  auto keep = data_;
  int rc = keep->closeTable();
  data_.reset();
  return rc;
}

int Data4::isValid() const { return data_ && data_->isOpen; }

const char* Data4::alias() const { return isValid() ? data_->aliasName.c_str() : ""; }

void Data4::alias(const char* name) {
  if (isValid() && name) data_->aliasName = name;
}

const char* Data4::fileName() const { return isValid() ? data_->path.c_str() : ""; }

int Data4::select(const char* tagName) {
  if (!isValid()) return e4parm;
  if (!tagName || !*tagName) {
    data_->selected = nullptr;
    return 0;
  }
  if (data_->index)
    for (auto& t : data_->index->tags)
      if (strcasecmp(t->name.c_str(), tagName) == 0) {
        data_->selected = t.get();
        return 0;
      }
  return data_->fail(e4tagName);
}

int Data4::select(const Tag4& tag) {
  if (!isValid()) return e4parm;
  TAG4* t = tag.current();
  if (!t || t->data != data_.get()) return data_->fail(e4tagName);
  data_->selected = t;
  return 0;
}

// Every mover first stores the changed current record; a pending append is dropped.
#define NVDB_PREPARE(d)                \
  if (!(d) || !(d)->isOpen) return e4parm; \
  {                                    \
    int prc = (d)->writeCurrent();     \
    if (prc != 0) return prc;          \
    (d)->appending = false;            \
  }

int Data4::top() {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  if (d->selected) {
    if (d->selected->entries.empty()) return d->setEof();
    return d->goTo(d->selected->entries.begin()->rec);
  }
  return d->count == 0 ? d->setEof() : d->goTo(1);
}

int Data4::bottom() {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  if (d->selected) {
    if (d->selected->entries.empty()) return d->setEof();
    return d->goTo(d->selected->entries.rbegin()->rec);
  }
  return d->count == 0 ? d->setEof() : d->goTo(d->count);
}

int Data4::skip(long n) {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  if (d->selected) return d->moveTag(d->selected, std::clamp(n, -kMaxRecords - 1, kMaxRecords + 1));
  n = std::clamp(n, -kMaxRecords - 1, kMaxRecords + 1);  // no overflow below
  long cur = d->recNo < 1 || d->recNo > d->count ? d->count + 1 : d->recNo;
  long target = cur + n;
  if (target < 1) {
    if (d->count == 0) return d->setEof();
    int rc = d->goTo(1);
    if (rc != 0) return rc;
    d->bofFlag = true;
    return r4bof;
  }
  if (target > d->count) return d->setEof();
  return d->goTo(target);
}

bool Data4::keyRecords(std::vector<long>& out) {
  out.clear();
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return true;
  if (d->writeCurrent() != 0) return false;
  d->appending = false;
  if (!d->selected) {
    out.reserve(static_cast<size_t>(std::max(0L, d->count)));
    for (long n = 1; n <= d->count; ++n) out.push_back(n);
    return true;
  }
  out.reserve(d->selected->entries.size());
  for (const auto& e : d->selected->entries) out.push_back(static_cast<long>(e.rec));
  return true;
}

long Data4::keyCount() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return 0;
  if (d->writeCurrent() != 0) return -1;
  d->appending = false;
  return d->selected ? static_cast<long>(d->selected->entries.size()) : d->count;
}

int Data4::go(long n) {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  if (n < 1 || n > d->count) return r4entry;
  return d->goTo(n);
}

int Data4::seek(const char* key) { return seek(key, key ? static_cast<int>(std::strlen(key)) : 0); }

int Data4::seek(const char* key, int length) {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  TAG4* t = d->selected;
  if (!t) return r4noTag;
  if (!key || length < 0) return e4parm;
  if (t->key.type() == nvdb::VType::Num) return seek(nvdb::parseNumber(key, static_cast<unsigned>(length)));
  const std::string_view k(key, static_cast<size_t>(length));
  auto it = t->entries.lower_bound(nvdb::EntryRef{k, 0});
  if (it == t->entries.end()) return d->setEof();
  bool found = it->key.view().size() >= k.size() && it->key.view().compare(0, k.size(), k) == 0;
  int rc = d->goTo(it->rec);
  if (rc != 0) return rc;
  d->soughtTag = t;
  d->soughtAt = it;
  d->soughtVersion = d->version;
  return found ? 0 : r4after;
}

int Data4::seek(double key) {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  TAG4* t = d->selected;
  if (!t) return r4noTag;
  if (t->key.type() != nvdb::VType::Num) return e4parm;
  std::string k;
  nvdb::encodeNumber(key, k);
  auto it = t->entries.lower_bound(nvdb::EntryRef{k, 0});
  if (it == t->entries.end()) return d->setEof();
  bool found = it->key.view() == k;
  int rc = d->goTo(it->rec);
  if (rc != 0) return rc;
  return found ? 0 : r4after;
}

int Data4::seekNext(const char* key) {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  TAG4* t = d->selected;
  if (!t) return r4noTag;
  if (!key) return e4parm;
  if (t->key.type() == nvdb::VType::Num) return seek(key);
  std::string k(key);
  bool onRecord = d->recNo >= 1 && d->recNo <= d->count;
  std::string cur;
  if (onRecord) t->key.key(d->disk.data(), cur);
  if (!onRecord || !t->in(d->disk.data()) || cur.compare(0, k.size(), k) != 0 || cur.size() < k.size())
    return seek(key);
  auto it = t->entries.upper_bound(nvdb::EntryRef{cur, static_cast<uint32_t>(d->recNo)});
  if (it == t->entries.end()) return d->setEof();
  bool found = it->key.view().compare(0, k.size(), k) == 0;
  int rc = d->goTo(it->rec);
  if (rc != 0) return rc;
  return found ? 0 : r4after;
}

void Data4::blank() {
  if (!isValid()) return;
  data_->blankRecord(data_->rec.data());
  if (!data_->appending) data_->changed = true;
}

int Data4::appendStart(int) {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  d->appendFrom = d->recNo;
  d->blankRecord(d->rec.data());
  d->appending = true;
  d->changed = false;
  return 0;
}

int Data4::append() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return e4parm;
  if (!d->appending) return d->fail(e4append);
  if (d->readOnly) return d->fail(e4write);
  if (d->count >= kMaxRecords) return d->fail(e4append);
  if (d->findPlaces(d->rec.data(), d->count + 1) != 0) {
    long back = d->appendFrom;
    d->appending = false;
    if (back >= 1 && back <= d->count)
      d->goTo(back);
    else
      d->setEof();
    return r4unique;
  }
  long n = d->count + 1;
  // Held records go first: the file never gets a gap before a record.
  if (d->tailFrom != 0 && (!d->writeBehind || d->tailBytes() + d->recordLen > maxTailBytes())) {
    if (d->syncTail() != 0) return e4write;
    if (d->writeBehind) afterGrownTailWritten();
  }
  if (d->writeBehind) {
    if (d->tailFrom == 0) {
      d->tailFrom = n;
      d->tailPerBlock = std::max<long>(1, static_cast<long>(kTailBlockBytes / d->recordLen));
    }
    d->holdRecord(d->rec.data());
  } else {
    // The record and its end-of-file marker in one write, from a buffer
    // kept with the table: a bulk run appends tens of thousands of points.
    d->appendBuf.resize(d->recordLen + 1);
    std::memcpy(d->appendBuf.data(), d->rec.data(), d->recordLen);
    d->appendBuf[d->recordLen] = kEof;
    if (!writeAt(d->fd, d->appendBuf.data(), d->appendBuf.size(), d->recordOffset(n))) {
      // Nothing of a record that did not go whole may stay to be counted
      // at the next open.
      const int err = errno;
      if (ftruncate(d->fd, d->recordOffset(n)) == 0 && writeAt(d->fd, &kEof, 1, d->recordOffset(n)))
        d->fileLen = d->recordOffset(n) + 1;
      errno = err;
      return d->failSystem(e4write);
    }
    off_t end = d->recordOffset(n + 1) + 1;
    if (d->fileLen > end && ftruncate(d->fd, end) != 0) return d->failSystem(e4write);
    d->fileLen = end;
  }
  d->count = n;
  // The header's count is written by the next flush or close, not here: an
  // open counts the whole records from the file's length, so a program that
  // dies before then loses no appended record, and a run of appends costs
  // one write each instead of two.
  d->headerDirty = true;
  d->placeNew(d->rec.data(), n);
  d->disk = d->rec;
  d->recNo = n;
  d->appending = false;
  d->changed = false;
  d->eofFlag = d->bofFlag = false;
  ++d->version;
  d->noteChange(n, true);
  return 0;
}

int Data4::flush() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return e4parm;
  if (d->readOnly) return 0;
  int rc = d->writeCurrent();
  if (rc != 0) return rc;
  if (d->headerDirty && d->writeHeaderCount() != 0) return e4write;
  if (fdatasync(d->fd) != 0) return d->failSystem(e4write);
  return 0;
}

int Data4::writeBehind(int on) {
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return e4parm;
  if (d->readOnly) return 0;
  d->writeBehind = on != 0;
  return on ? 0 : d->syncTail();
}

void Data4::writeBarrier(std::function<void()> barrier) {
  if (isValid()) data_->barrier = std::move(barrier);
}

long Data4::heldCount() const {
  const DATA4* d = data_.get();
  return d && d->isOpen && d->tailFrom > 0 ? d->count - d->tailFrom + 1 : 0;
}

int Data4::refreshRecord() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return e4parm;
  if (d->appending) {
    long back = d->appendFrom;
    d->appending = false;
    return back >= 1 && back <= d->count ? d->goTo(back, true) : (d->setEof(), 0);
  }
  if (d->recNo >= 1 && d->recNo <= d->count) return d->goTo(d->recNo, true);
  d->setEof();
  return 0;
}

void Data4::deleteRec() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen || (!d->appending && (d->recNo < 1 || d->recNo > d->count))) return;
  d->rec[0] = '*';
  if (!d->appending) d->changed = true;
}

void Data4::recall() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen || (!d->appending && (d->recNo < 1 || d->recNo > d->count))) return;
  d->rec[0] = ' ';
  if (!d->appending) d->changed = true;
}

int Data4::deleted() const { return isValid() && data_->rec[0] == '*'; }

int Data4::pack() {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  if (d->readOnly) return d->fail(e4write);
  if (d->syncTail() != 0) return e4write;
  std::vector<unsigned char> header(d->headerLen);
  if (!readAt(d->fd, header.data(), d->headerLen, 0)) return d->fail(e4read);
  struct stat st {};
  const mode_t mode = fstat(d->fd, &st) == 0 ? (st.st_mode & 07777) : 0644;
  // The kept records go to a new file in the table's folder a block at a
  // time (a million records are never held in memory at once), which is
  // synced before it takes the table's name: a crash leaves the old table
  // or the new one, and at worst the new one's file under its temporary
  // name.
  std::string tmp = d->path + ".~XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  const int nfd = mkostemp(name.data(), O_CLOEXEC);
  if (nfd < 0) return d->fail(e4write);
  tmp = name.data();
  bool ok = nvdb::modeSetOrNotKept(nfd, mode);
  off_t at = static_cast<off_t>(d->headerLen);
  long kept = 0;
  std::vector<char> block;
  const size_t blockBytes = std::max<size_t>(d->recordLen, 1 << 20);
  block.reserve(blockBytes + d->recordLen);
  auto flush = [&] {
    if (!ok || block.empty()) return;
    ok = writeAt(nfd, block.data(), block.size(), at);
    at += static_cast<off_t>(block.size());
    block.clear();
  };
  int rc = d->forEachRecord([&](long, const char* r) {
    if (r[0] == '*') return true;
    block.insert(block.end(), r, r + d->recordLen);
    ++kept;
    if (block.size() >= blockBytes) flush();
    return ok;
  });
  block.push_back(static_cast<char>(kEof));
  flush();
  putDate(&header[1]);
  put32(&header[4], static_cast<uint32_t>(kept));
  ok = ok && rc == 0 && writeAt(nfd, header.data(), header.size(), 0) && fsync(nfd) == 0;
  if (!ok || rename(tmp.c_str(), d->path.c_str()) != 0) {
    ::close(nfd);
    unlink(tmp.c_str());
    return d->fail(rc != 0 ? rc : e4write);
  }
  syncFolder(d->path);
  bool relock = d->locked || (d->code && d->code->accessMode != OPEN4DENY_NONE);
  ::close(d->fd);
  d->fd = nfd;
  if (relock) flock(nfd, LOCK_EX | LOCK_NB);
  if (fstat(nfd, &st) == 0) {
    d->dev = st.st_dev;
    d->ino = st.st_ino;
  }
  d->fileLen = at;
  d->count = kept;
  d->headerDirty = false;
  ++d->version;
  if (d->index) d->buildTags(d->index->tags);
  top();
  return 0;
}

int Data4::reindex() {
  DATA4* d = data_.get();
  NVDB_PREPARE(d);
  if (!d->index) return 0;
  INDEX4& idx = *d->index;
  int rc;
  if (idx.builtVersion == d->version && idx.builtStamp == d->stamp()) {
    rc = idx.builtResult;
  } else {
    idx.builtVersion = 0;
    const nvdb::FileStamp before = d->stamp();
    rc = d->buildTags(idx.tags);
    if (rc >= 0) {
      idx.builtResult = rc;
      idx.builtStamp = before;
    }
  }
  ++d->version;
  if (rc >= 0) idx.builtVersion = d->version;
  if (d->recNo >= 1 && d->recNo <= d->count) d->goTo(d->recNo);
  return rc;
}

int Data4::lockFile() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return e4parm;
  if (d->locked) return 0;
  int attempts = d->code ? d->code->lockAttempts : 1;
  // Waiting for ever is not an option: a negative count waits about a minute.
  if (attempts < 0 || attempts > 600) attempts = 600;
  if (attempts == 0) attempts = 1;
  for (int i = 0; i < attempts; ++i) {
    if (flock(d->fd, LOCK_EX | LOCK_NB) == 0) {
      d->locked = true;
      d->dropReadAhead();
      return 0;
    }
    if (errno != EWOULDBLOCK) return d->fail(e4lock);
    if (i + 1 < attempts) usleep(100000);
  }
  return r4locked;
}

int Data4::unlock() {
  DATA4* d = data_.get();
  if (!d || !d->isOpen) return e4parm;
  if (d->locked && !(d->code && d->code->accessMode != OPEN4DENY_NONE)) flock(d->fd, LOCK_UN);
  d->locked = false;
  d->dropReadAhead();
  return 0;
}

int Data4::numFields() const { return isValid() ? static_cast<int>(data_->fields.size()) : 0; }
long Data4::recCount() const { return isValid() ? data_->count : 0; }
long Data4::recNo() const { return isValid() ? data_->recNo : 0; }
int Data4::eof() const { return isValid() ? data_->eofFlag : 1; }
int Data4::bof() const { return isValid() ? data_->bofFlag : 1; }

namespace nvdb {

bool modeSetOrNotKept(int fd, unsigned mode) {
  // A card's files have the mode the mount gives them, and any change to
  // another is refused with one of these.
  if (fchmod(fd, static_cast<mode_t>(mode)) == 0) return true;
  return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
}

}  // namespace nvdb
