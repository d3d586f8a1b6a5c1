// Inner state of the table engine: the open table, its fields, its tags and
// the expressions that tag keys, filters and relation sorts are made of.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nvdatabase/nvdatabase.h"

struct FIELD4 {
  DATA4* data = nullptr;
  int number = 0;  // from 1
  char name[12] = {};
  char type = 0;
  unsigned len = 0;
  unsigned dec = 0;
  unsigned offset = 0;  // in the record, after the deletion flag
  std::string scratch;  // NUL-terminated copy handed out by f4str-style reads
};

namespace nvdb {

enum class VType { Char, Num, Logical };

struct Node;

// A parsed expression bound to one table's fields. Only the forms the tables
// use are accepted: field names (optionally "alias->"), number constants,
// STR(n[,len[,dec]]), text concatenation with +, number comparison with =,
// .NOT., .AND., .OR., DELETED(), ASCEND(x), DESCEND(x) and parentheses.
class Expr {
 public:
  // 0, or the e4 code of the first thing that does not parse.
  int parse(DATA4* data, const std::string& text);
  bool valid() const { return root_ != nullptr; }
  VType type() const { return type_; }
  // Width of a key made from the expression, in bytes.
  unsigned keyLength() const { return keyLen_; }
  // The value as an order-preserving key: text as it stands, numbers as eight
  // bytes that compare as the numbers do.
  void key(const char* record, std::string& out) const;
  bool truth(const char* record) const;
  const std::string& source() const { return source_; }

 private:
  std::shared_ptr<Node> root_;
  VType type_ = VType::Char;
  unsigned keyLen_ = 0;
  std::string source_;
};

// Eight bytes that compare bytewise as the numbers compare.
void encodeNumber(double value, std::string& out);
// A number field's text read as C-locale decimal; blank or unreadable reads 0.
double parseNumber(const char* text, unsigned len);
long parseLong(const char* text, unsigned len);

// An index key. Tags hold one a record, so a key as long as a point name's
// (32 bytes) lies in the entry itself; only longer ones take memory of their
// own. Kept at byte alignment, so an entry is the key's bytes and its record
// number and nothing more.
class Key {
 public:
  static constexpr size_t kInline = 32;

  Key() noexcept = default;
  explicit Key(std::string_view text) { assign(text); }
  Key(const Key& other) { assign(other.view()); }
  Key(Key&& other) noexcept : len_(other.len_) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.len_ = 0;
  }
  Key& operator=(const Key& other) {
    if (this != &other) {
      Key copy(other);
      swap(copy);
    }
    return *this;
  }
  Key& operator=(Key&& other) noexcept {
    if (this != &other) {
      Key gone(std::move(*this));
      swap(other);
    }
    return *this;
  }
  ~Key() {
    if (onHeap()) delete[] heap();
  }

  std::string_view view() const { return {onHeap() ? heap() : bytes_, len_}; }

 private:
  bool onHeap() const { return len_ > kInline; }
  char* heap() const {
    char* p;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  void assign(std::string_view text) {
    len_ = static_cast<uint32_t>(text.size());
    if (!onHeap()) {
      if (len_ != 0) std::memcpy(bytes_, text.data(), len_);
      return;
    }
    char* p = new char[len_];
    std::memcpy(p, text.data(), len_);
    std::memcpy(bytes_, &p, sizeof p);
  }
  void swap(Key& other) noexcept {
    char bytes[kInline];
    std::memcpy(bytes, bytes_, kInline);
    std::memcpy(bytes_, other.bytes_, kInline);
    std::memcpy(other.bytes_, bytes, kInline);
    std::swap(len_, other.len_);
  }

  uint32_t len_ = 0;
  char bytes_[kInline] = {};
};

static_assert(sizeof(Key) == sizeof(uint32_t) + Key::kInline);

struct Entry {
  Key key;
  uint32_t rec;
  bool operator<(const Entry& o) const {
    int c = key.view().compare(o.key.view());
    return c != 0 ? c < 0 : rec < o.rec;
  }
};

// A key and record number to look an entry up by, without a copy of the key.
struct EntryRef {
  std::string_view key;
  uint32_t rec;
};

// The entries' order, and the same order between an entry and an EntryRef.
struct EntryLess {
  using is_transparent = void;
  static bool less(std::string_view a, uint32_t ra, std::string_view b, uint32_t rb) {
    int c = a.compare(b);
    return c != 0 ? c < 0 : ra < rb;
  }
  bool operator()(const Entry& a, const Entry& b) const { return a < b; }
  bool operator()(const Entry& a, const EntryRef& b) const { return less(a.key.view(), a.rec, b.key, b.rec); }
  bool operator()(const EntryRef& a, const Entry& b) const { return less(a.key, a.rec, b.key.view(), b.rec); }
};

// What tells a change of a table file made by another program: its size
// and its time of last change.
struct FileStamp {
  off_t size = -1;
  long long sec = 0;
  long nsec = 0;
  bool operator==(const FileStamp&) const = default;
};

}  // namespace nvdb

struct TAG4 {
  DATA4* data = nullptr;
  bool live = true;
  std::string name;
  nvdb::Expr key;
  nvdb::Expr filter;  // invalid when the tag has none
  std::string filterText;
  int unique = 0;
  std::set<nvdb::Entry, nvdb::EntryLess> entries;

  bool in(const char* record) const { return !filter.valid() || filter.truth(record); }
};

struct INDEX4 {
  std::string path;
  std::vector<std::shared_ptr<TAG4>> tags;
  // What the last build of the tags found (0, or r4unique for a duplicate
  // key) and the table as it was then: a reindex of a table that has not
  // changed since (opening an index and at once reindexing it to learn of
  // duplicates) takes that answer instead of building every key again.
  // builtVersion 0: no build to rely on.
  int builtResult = 0;
  unsigned long builtVersion = 0;
  nvdb::FileStamp builtStamp;
};

struct DATA4 : std::enable_shared_from_this<DATA4> {
  Code4* code = nullptr;
  bool isOpen = false;
  std::string path;
  std::string aliasName;
  int fd = -1;
  bool readOnly = false;
  bool locked = false;
  dev_t dev = 0;
  ino_t ino = 0;

  unsigned char versionByte = 0x03;
  unsigned headerLen = 0;
  unsigned recordLen = 0;
  long count = 0;
  bool headerDirty = false;  // the header count on disk lags count
  off_t fileLen = 0;
  std::vector<FIELD4> fields;

  std::vector<char> rec;   // the current record as the caller sees it
  std::vector<char> disk;  // the current record as the file holds it
  std::vector<char> appendBuf;  // a record and its end-of-file marker on their way to the file
  // Keys made while checking and updating the tags: kept, so that a bulk
  // run of stores does not allocate them anew for every record.
  mutable std::string keyScratch;
  std::string keyBefore;
  // What findPlaces found: per tag the record's key and the entry the new
  // one goes before (skip: a tag that keeps a second holder of the key
  // out), valid for the tags and the records as they were then.
  struct Place {
    TAG4* tag = nullptr;
    std::set<nvdb::Entry, nvdb::EntryLess>::iterator before;
    bool skip = false;
  };
  std::vector<Place> places;
  // The entry the last seek found, in the tag it searched, while the tags
  // are as they were then (version): a record sought by its key and
  // rewritten with the same key is checked against its neighbours in the
  // tag instead of searching the tag again.
  TAG4* soughtTag = nullptr;
  std::set<nvdb::Entry, nvdb::EntryLess>::const_iterator soughtAt;
  unsigned long soughtVersion = 0;
  std::vector<std::string> placeKeys;
  const INDEX4* placesIndex = nullptr;
  unsigned long placesVersion = 0;
  // Write-behind (Data4::writeBehind): the records appended meanwhile, from
  // record tailFrom to count, kept in memory until syncTail puts them in
  // the file. tailFrom 0: none held. They are kept in blocks of
  // tailPerBlock records: one growing buffer would copy everything held so
  // far and fault in fresh pages each time it grew, which on a bulk run of
  // tens of thousands of records costs more time than the records' own
  // handling.
  bool writeBehind = false;
  // Data4::writeBarrier: run before held records go to the file.
  std::function<void()> barrier;
  long tailFrom = 0;
  long tailPerBlock = 1;
  std::vector<std::vector<char>> tail;
  // Read-ahead: a walk through the records one after another (the tag of
  // a table loaded in record order, a count of its records) reads them a
  // block at a time instead of one system call each. The block holds the
  // file's records as they were at table version aheadVersion; any change
  // of ours moves the version on, and a lock taken or given up drops it, so
  // that what another program wrote under its lock is read again. A jump
  // elsewhere reads the one record only, as before.
  mutable std::vector<char> ahead;
  mutable long aheadFirst = 0;
  mutable long aheadCount = 0;
  mutable unsigned long aheadVersion = 0;
  mutable long lastRead = 0;
  long recNo = 0;          // 1..count; count + 1 at the end of file
  bool changed = false;
  bool appending = false;
  long appendFrom = 0;
  bool eofFlag = true;
  bool bofFlag = false;

  std::unique_ptr<INDEX4> index;
  TAG4* selected = nullptr;
  unsigned long version = 1;  // grows with every change of the records or tags
  // The record each of the latest version steps wrote (a record rewritten
  // or appended), oldest first: a view of the table takes just those in
  // place of building itself again. A step that is not one record's (a
  // pack, a reindex, a tag made or dropped) leaves a hole in the versions,
  // and a view that meets one builds itself whole. Kept to its last
  // kJournalSteps steps.
  struct Change {
    unsigned long version;
    long rec;
    bool appended;
  };
  static constexpr size_t kJournalSteps = 1 << 16;
  std::vector<Change> journal;
  void noteChange(long n, bool appended) {
    if (journal.size() >= kJournalSteps) journal.erase(journal.begin(), journal.begin() + kJournalSteps / 2);
    journal.push_back(Change{version, n, appended});
  }

  ~DATA4();

  int openFile(Code4& code, const std::string& name);
  int closeTable();

  off_t recordOffset(long n) const { return static_cast<off_t>(headerLen) + static_cast<off_t>(n - 1) * recordLen; }
  // Record n into out: 0, r4entry or e4read. fresh: from the file itself,
  // never from the read-ahead block.
  int readRecord(long n, char* out, bool fresh = false) const;
  void dropReadAhead() const { aheadCount = 0; lastRead = 0; }
  // The file's stamp now; a stamp no file has when it cannot be had.
  nvdb::FileStamp stamp() const;
  bool inTail(long n) const { return tailFrom > 0 && n >= tailFrom && n <= count; }
  char* tailRecord(long n) {
    const long i = n - tailFrom;
    return tail[static_cast<size_t>(i / tailPerBlock)].data() + static_cast<size_t>(i % tailPerBlock) * recordLen;
  }
  const char* tailRecord(long n) const {
    const long i = n - tailFrom;
    return tail[static_cast<size_t>(i / tailPerBlock)].data() + static_cast<size_t>(i % tailPerBlock) * recordLen;
  }
  // Bytes of the records held.
  size_t tailBytes() const { return tailFrom > 0 ? static_cast<size_t>(count - tailFrom + 1) * recordLen : 0; }
  // Holds a copy of the record as the one after the last held.
  void holdRecord(const char* record);
  // Writes the held records and the end-of-file marker after them: 0, or
  // e4write with the records still held and the file as it was before.
  int syncTail();
  // Calls f for every whole record in record order; stops early when f gives false.
  int forEachRecord(const std::function<bool(long, const char*)>& f) const;
  int writeHeaderCount();
  int writeCurrent();  // writes rec when changed
  int setEof();
  int goTo(long n, bool fresh = false);
  int checkUnique(const char* record, long self) const;
  void indexAdd(const char* record, long n);
  // An append's look at the tags in one search each: r4unique when a
  // unique tag holds the record's key already (as checkUnique), else 0 with
  // the place of the new record n in each tag kept for placeNew, which then
  // files it as indexAdd would without searching again.
  int findPlaces(const char* record, long n);
  void placeNew(const char* record, long n);
  void indexRemove(const char* record, long n);
  // The tags' entries of record n once it changed from before to after.
  void indexUpdate(const char* before, const char* after, long n);
  int buildTags(std::vector<std::shared_ptr<TAG4>>& tags) const;
  int moveTag(TAG4* tag, long count);
  void blankRecord(char* record) const;
  int fail(int code);
  // fail() for a failed system call: the call's errno is kept as well.
  int failSystem(int code);
};

namespace nvdb {
// The production index file that belongs to a table file.
std::string indexPathFor(const std::string& tablePath);
// Parses one TAG4INFO list into tags bound to the table; 0 or an error code.
int makeTags(DATA4* data, const TAG4INFO* info, std::vector<std::shared_ptr<TAG4>>& out);
int writeIndexFile(const std::string& path, const std::vector<std::shared_ptr<TAG4>>& tags);
int readIndexFile(DATA4* data, const std::string& path, std::vector<std::shared_ptr<TAG4>>& out);
// The file beside a table that keeps its tags' keys between a close and the
// next open.
std::string keysPathFor(const std::string& tablePath);
// Writes the keys of the table's open index, stamped with the table as it
// is now (every record written): 0, or e4create with no file left.
int writeKeyFile(const DATA4* data);
// The keys of these tags (just read from the index file, none built) from
// the key file, with the result their build had: true when the file is
// whole, made for exactly these tags and for the table as it is now; else
// false with every tag empty.
bool readKeyFile(const DATA4* data, std::vector<std::shared_ptr<TAG4>>& tags, int& builtResult);
// Gives a new file the mode asked for where the file system keeps modes:
// a card's (FAT32, exFAT) keep none and refuse any change, which is no
// failure. false for any other refusal (errno set).
bool modeSetOrNotKept(int fd, unsigned mode);
}  // namespace nvdb
