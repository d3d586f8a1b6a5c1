// Table engine for xBase (.dbf) files: the engine context, tables, fields,
// index tags kept in memory and sorted relation views, as the point, figure and
// feature attribute tables call them.
//
// Handles (Data4, Field4, Tag4, Index4, Relate4set) are cheap to copy; copies
// address the same open table. Destroying a handle never closes anything: a
// table stays open until Data4::close, or until its Code4 is destroyed.
// Text is 8-bit throughout; the callers decide the code page (Windows-1252).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Results. 0 is success; positive values are conditions a caller expects
// (end of file, duplicate key); negative values are errors.
constexpr int r4success = 0;
constexpr int r4found = 1;
constexpr int r4after = 2;
constexpr int r4eof = 3;
constexpr int r4bof = 4;
constexpr int r4entry = 5;
constexpr int r4unique = 20;
constexpr int r4uniqueContinue = 25;
constexpr int r4locked = 50;
constexpr int r4noCreate = 60;
constexpr int r4noOpen = 70;
constexpr int r4noTag = 80;

constexpr int e4close = -10;
constexpr int e4create = -20;
constexpr int e4lock = -50;
constexpr int e4open = -60;
constexpr int e4instance = -69;
constexpr int e4read = -100;
constexpr int e4remove = -110;
constexpr int e4rename = -120;
constexpr int e4write = -150;
constexpr int e4data = -200;
constexpr int e4fieldName = -210;
constexpr int e4fieldType = -220;
constexpr int e4recordLen = -230;
constexpr int e4append = -240;
constexpr int e4index = -310;
constexpr int e4tagName = -330;
constexpr int e4tagInfo = -350;
constexpr int e4commaExpected = -400;
constexpr int e4dataName = -420;
constexpr int e4numParms = -430;
constexpr int e4rightMissing = -450;
constexpr int e4typeSub = -460;
constexpr int e4unrecFunction = -470;
constexpr int e4unrecOperator = -480;
constexpr int e4unrecValue = -490;
constexpr int e4info = -910;
constexpr int e4parm = -930;

// Access modes for Code4::accessMode.
constexpr int OPEN4DENY_NONE = 0;
constexpr int OPEN4DENY_WRITE = 1;
constexpr int OPEN4DENY_RW = 2;

// One field of a table to create. The list ends with an entry whose name is null.
// type 'C' text, 'N' number written as text, 'L' logical; len and dec in characters.
struct FIELD4INFO {
  const char* name;
  short type;
  unsigned short len;
  unsigned short dec;
  unsigned short nulls;  // must be 0: this engine has no null flags
};

// One index tag to create. The list ends with an entry whose name is null.
// unique: 0, r4unique (a duplicate key is refused with 20) or r4uniqueContinue
// (a duplicate key is kept out of the tag); descending must be 0.
struct TAG4INFO {
  const char* name;
  const char* expression;
  const char* filter;  // null or empty: every record is in the tag
  short unique;
  unsigned short descending;
};

struct DATA4;
struct FIELD4;
struct TAG4;
class Data4;

// The engine context: the options that apply to every table opened through it
// and the list of open tables. Closing it closes every table.
class Code4 {
 public:
  Code4();
  ~Code4();
  Code4(const Code4&) = delete;
  Code4& operator=(const Code4&) = delete;

  // The open table with this alias (compared without case); invalid when none.
  Data4 data(const char* alias);
  // Flushes and closes every open table; 0 or the first error.
  int closeAll();
  int initUndo() { return closeAll(); }

  // Open the production index together with the table.
  int autoOpen = 1;
  // Create refuses to replace an existing file while this is 1; with 0 the new
  // table replaces it in one step (the old file stays whole until then).
  int safety = 1;
  // Open tables read-only.
  int readOnly = 0;
  // OPEN4DENY_RW and OPEN4DENY_WRITE take an exclusive lock on the table file
  // at open, so a second program cannot open it for writing meanwhile.
  int accessMode = OPEN4DENY_NONE;
  // How often a lock is tried before r4locked; a negative value keeps trying.
  int lockAttempts = 1;
  // This engine shows no messages: failures are reported by result only, so
  // these switches are kept for callers that set them and change nothing.
  int errOpen = 1;
  int errCreate = 1;
  int errFieldName = 1;
  int errTagName = 1;
  int errExpr = 1;
  int errGo = 1;
  int errSkip = 1;
  int errDefaultUnique = 0;
  int optimize = 0;
  int optimizeWrite = 0;
  // The result of the last failed call, for callers that read it.
  int errorCode = 0;
  // The system's reason (errno) for the last call that failed on the file
  // itself (a full disk, a read-only medium); 0 when it failed for another
  // reason.
  int systemError = 0;
  // Called now and then while an index's keys are read or built for a
  // table being opened or reindexed (a second or so at two million
  // records), with the steps done and the steps in all, so that a progress
  // window can follow; unset, nothing is called.
  std::function<void(long done, long total)> onIndexProgress;

 private:
  friend struct DATA4;
  friend class Data4;
  std::vector<std::shared_ptr<DATA4>> open_;
};
typedef Code4 CODE4;

// An engine string: fixed-width 8-bit text that fields and buffers share.
class Str4 {
 public:
  virtual ~Str4() = default;
  virtual char* ptr() = 0;
  virtual const char* ptr() const = 0;
  virtual unsigned len() const = 0;
  // Marks the value changed after a write through ptr(); nothing for plain buffers.
  virtual void changed() {}

  // Copies text in, cut to the width or filled with blanks to it.
  virtual void assign(const char* text);
  virtual void assign(const char* text, unsigned length);
  void assign(const Str4& other) { assign(other.ptr(), other.len()); }
  // Right-aligned decimal number; asterisks when it does not fit.
  virtual void assignLong(long value);
  virtual void assignDouble(double value);
  void set(char ch);  // every character
  // The value read as a number: leading blanks and a sign allowed, reading stops
  // at the first other character; blank reads as 0.
  operator long() const;
  operator double() const;
  // Logical reading: T, t, Y or y as the first non-blank character.
  int isTrue() const;
  // The value as NUL-terminated text (not trimmed).
  std::string str() const { return std::string(ptr(), len()); }
};

// Read-only view of bytes that are not NUL-terminated.
class Str4len : public Str4 {
 public:
  Str4len(const void* p, unsigned length) : p_(static_cast<const char*>(p)), len_(length) {}
  char* ptr() override { return nullptr; }
  const char* ptr() const override { return p_; }
  unsigned len() const override { return len_; }
  void assign(const char*) override {}
  void assign(const char*, unsigned) override {}

 private:
  const char* p_;
  unsigned len_;
};

// A string of up to 255 characters with its own buffer.
class Str4large : public Str4 {
 public:
  static constexpr unsigned kMax = 255;
  Str4large() { buf_[0] = 0; }
  // The text's first 255 characters.
  explicit Str4large(const char* text);
  char* ptr() override { return buf_; }
  const char* ptr() const override { return buf_; }
  unsigned len() const override { return len_; }
  // Sets the length (at most 255), blank-filling new characters.
  void setLen(unsigned length);

 private:
  char buf_[kMax + 1];
  unsigned len_ = 0;
};

// A field of the current record of an open table.
class Field4 : public Str4 {
 public:
  Field4() = default;
  Field4(Data4& data, int number);  // number from 1
  Field4(Data4& data, const char* name);
  // Binds the field of that name (compared without case): 0, or e4fieldName.
  int init(Data4& data, const char* name);
  int init(Data4& data, int number);
  int isValid() const;

  char* ptr() override;
  const char* ptr() const override;
  unsigned len() const override;
  void changed() override;
  void assign(const char* text) override;
  void assign(const char* text, unsigned length) override;
  using Str4::assign;
  // Numbers go in with the field's width and decimals, right-aligned; a value
  // too wide for the field fills it with asterisks, as xBase does.
  void assignLong(long value) override;
  void assignDouble(double value) override;

  const char* name() const;
  char type() const;  // 'C', 'N', 'L', ...; 0 when unbound
  int decimals() const;
  int number() const;  // from 1; 0 when unbound
  Data4 data() const;

 private:
  FIELD4* field() const;
  std::shared_ptr<DATA4> data_;
  int index_ = -1;
  mutable char empty_[1] = {0};
};

// An index tag of an open table.
class Tag4 {
 public:
  Tag4() = default;
  Tag4(Data4& data, const char* name);
  // Binds the tag of that name in the table's open index: 0, or e4tagName.
  int init(Data4& data, const char* name);
  int isValid() const;
  const char* alias() const;  // the tag's name
  // 0, r4unique or r4uniqueContinue: what a duplicate key does from now on.
  int unique() const;
  int unique(short code);
  const char* expr() const;
  const char* filter() const;

 private:
  friend class Data4;
  // The tag of this name in the table's index as it is now: a handle bound
  // before the index was closed and opened again finds the new tag.
  TAG4* current() const;
  std::shared_ptr<DATA4> data_;
  std::string name_;
  mutable std::shared_ptr<TAG4> tag_;
};

// The production index of a table: the tag definitions, kept in a small file
// beside the table, and their keys, held in memory. A table closed whole
// leaves its keys in a second file beside it (".kvk"), stamped with the
// table's size, time of last change and layout; the next open reads them
// from there, and builds them from the records only when that file is
// missing, damaged or does not match the table (changed by another program,
// or not closed whole: an open for writing removes it).
class Index4 {
 public:
  Index4() = default;
  // Opens the production index (name must be null): 0, or an error when the
  // index file is missing or damaged.
  int open(Data4& data, const char* name = nullptr);
  // Creates the production index with these tags, replacing any earlier one,
  // and opens it: 0, r4unique when a unique tag meets a duplicate key, or an
  // expression or tag error; on failure nothing is written.
  int create(Data4& data, const TAG4INFO* tags, const char* name = nullptr);
  int isValid() const;
  int close();

 private:
  std::shared_ptr<DATA4> data_;
};

// An open table and its current record.
class Data4 {
 public:
  Data4() = default;
  Data4(Code4& code, const char* name) { open(code, name); }
  explicit Data4(DATA4* data);

  // Opens an existing table (".dbf" is added to a name without extension):
  // 0; r4noOpen when there is no such file; e4data when it is damaged.
  int open(Code4& code, const char* name);
  // Creates a table with these fields (and tags, when given), and leaves it
  // open: 0, r4noCreate when the file exists and Code4::safety is 1, else an error.
  int create(Code4& code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags = nullptr);
  // Writes pending changes and closes; 0 or an error (the table is closed anyway).
  int close();
  int isValid() const;

  const char* alias() const;
  void alias(const char* name);
  const char* fileName() const;

  // Selects the tag that orders and filters the movers; null selects record order.
  int select(const char* tagName = nullptr);
  int select(const Tag4& tag);

  // Movers. 0 when on a record; r4eof past the end (the record is blank),
  // r4bof before the start (left on the first record), r4entry for a record
  // number that does not exist; r4unique when the changed current record
  // could not be written (nothing moved).
  int top();
  int bottom();
  int skip(long count = 1);
  int go(long recNo);
  // Seeks in the selected tag: 0 when a key begins with the given text (the
  // record becomes current), else r4after (on the next key) or r4eof.
  int seek(const char* key);
  int seek(const char* key, int length);
  int seek(double key);
  // The next record after the current one whose key begins with the text.
  int seekNext(const char* key);

  // Blanks the record buffer.
  void blank();
  // Starts a new blank record; append() stores it at the end of the table.
  int appendStart(int useMemoEntries = 0);
  // 0; r4unique when a unique tag already holds its key (nothing stored).
  int append();
  // Writes the changed current record, the header's record count and asks the
  // system to put both on disk: 0, or r4unique / an error (changes stay pending).
  int flush();
  // Re-reads the current record from the file, dropping pending changes.
  int refreshRecord();
  // On (a bulk run that flushes once at its end): records appended from now
  // on are held in memory, where reads and changes find them, and reach
  // the file together at the next flush, at close, when they grow large,
  // or when this is switched off (0, or e4write). What was already in the
  // file is read and written as always. A program that dies meanwhile
  // leaves the table as it was before the held records: whole, its count
  // recovered at open.
  int writeBehind(int on);
  // Records appended under write-behind that are not in the file yet: what
  // a failed write at flush or close leaves out of the table.
  long heldCount() const;
  // Called before held records are put in the file (at a flush, at close,
  // when they grow large, when write-behind ends), never while none are
  // held: whatever must reach the storage ahead of them (a journal of the
  // same records) is put there by it, so that a program that dies right
  // after the table's write never leaves the table ahead of it. The held
  // records go to the file whatever it managed: keeping them back would
  // lose them with the program. Empty: none.
  void writeBarrier(std::function<void()> barrier);

  void deleteRec();
  void recall();
  int deleted() const;
  // Removes the records marked deleted, rewriting the table in one step.
  int pack();
  // Rebuilds every tag of the open index: 0, or r4unique on a duplicate key.
  int reindex();

  int lockFile();
  int lockAll() { return lockFile(); }
  int unlock();

  int numFields() const;
  long recCount() const;
  // The records a walk of the selected tag from top() to its end visits
  // (every record with no tag selected), known without the walk; -1 when
  // the changed current record could not be written first.
  long keyCount();
  // The record numbers that walk visits, in the walk's order: for a reader
  // of every record that reads them in record order (a walk in key order
  // reads the file at random) and keeps the key order for itself. false
  // when the changed current record could not be written first.
  bool keyRecords(std::vector<long>& out);
  long recNo() const;
  int eof() const;
  int bof() const;

  DATA4* dat() const { return data_.get(); }

 private:
  friend class Field4;
  friend class Tag4;
  friend class Index4;
  friend class Relate4set;
  friend class Code4;
  std::shared_ptr<DATA4> data_;
};

// A table of a relation view.
class Relate4 {
 public:
  Relate4() = default;
  Data4 data() const { return data_; }
  int isValid() const { return data_.isValid(); }

 protected:
  Data4 data_;
};

// A relation view over a table: its records as the selected tag orders them,
// optionally filtered by a query and ordered by a sort expression such as
// "ASCEND(Alias->NORTH)" or "DESCEND(Alias->NORTH)". It follows the table's
// changes in place (a record written moves to its row), and can be built a
// slice at a time (buildInSteps), its rows meanwhile those read so far, in
// order.
class Relate4set : public Relate4 {
 public:
  Relate4set();
  explicit Relate4set(Data4& master);
  Relate4set(const Relate4set& other);
  Relate4set& operator=(const Relate4set& other);
  ~Relate4set();
  // A view of another table starts empty; of the same table it stays as
  // built, brought up to date at its next use.
  int init(Data4& master);
  void free();
  int isValid() const { return Relate4::isValid(); }
  // 1 allows skipping backwards.
  int skipEnable(int enable = 1);
  // 1: a view that must be built is built a slice of `slice` records at a
  // time, the first at once and each further one by step().
  int buildInSteps(int enable = 1, long slice = 50000);
  // One more slice of a build in steps: 1 while more remain, 0 once the
  // view is whole.
  int step();
  int building() const { return building_ ? 1 : 0; }
  // null clears; otherwise a logical expression. 0 or an expression error.
  int querySet(const char* expression = nullptr);
  int sortSet(const char* expression = nullptr);
  // Builds the view (or brings it up to date) and goes to its first row: 0,
  // or r4eof when it has none.
  int top();
  // 0; r4eof past the last row; r4bof before the first (left on the first).
  int skip(long count = 1);
  long rowCount() const { return static_cast<long>(rows_.size()); }
  // The row (from 0) of a record as the view stands, -1 when not in it.
  long rowOf(long rec) const;
  // The record of a row (from 0) as the view stands, 0 past its end.
  long recordAt(long row) const {
    return row >= 0 && row < static_cast<long>(rows_.size()) ? rows_[static_cast<size_t>(row)] : 0;
  }

 private:
  friend class Relate4iterator;
  // What a view is built from: the tag and the two expressions.
  struct Shape {
    const void* tag = nullptr;
    std::string query, sort;
    bool operator==(const Shape&) const = default;
  };
  // A row's place: its sort key, then the tag's key, then its record.
  struct RowKey {
    std::string sort, tie;
    long rec = 0;
  };
  // A build under way and the expressions parsed for the view.
  struct Build;
  static bool before(const RowKey& a, const RowKey& b);
  Shape shape() const;
  int parseShape();
  // The key of a record; false when the view leaves it out.
  bool keyOf(long rec, const char* record, RowKey& out) const;
  bool keyOfRow(long rec, RowKey& out) const;
  // Puts the records written since the view was built in their rows; false
  // when the table changed in a way the view must be built again for.
  bool followChanges();
  int startBuild();
  int buildStep(long records);
  int rebuild();
  bool skipEnabled_ = false;
  bool inSteps_ = false;
  long slice_ = 50000;
  std::string query_;
  std::string sort_;
  std::vector<long> rows_;
  long pos_ = -1;
  unsigned long builtVersion_ = 0;
  Shape builtShape_;
  bool built_ = false;
  bool building_ = false;
  std::unique_ptr<Build> build_;
  mutable std::vector<char> scratch_;
};

// Walks the tables of a relation view, the master first.
class Relate4iterator : public Relate4 {
 public:
  Relate4iterator() = default;
  explicit Relate4iterator(Relate4set& set) { data_ = set.data(); }
  // 1 when it moved to a further table; the view has only its master table.
  int next() {
    data_ = Data4();
    return 0;
  }
};

// The same engine, called as functions on handles.
DATA4* code4data(CODE4* code, const char* alias);
DATA4* d4open(CODE4* code, const char* name);
DATA4* d4create(CODE4* code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags);
int d4close(DATA4* data);
int d4flush(DATA4* data);
int d4pack(DATA4* data);
int d4reindex(DATA4* data);
FIELD4* d4field(DATA4* data, const char* name);
FIELD4* d4fieldJ(DATA4* data, int number);
int d4numFields(DATA4* data);
int d4top(DATA4* data);
int d4bottom(DATA4* data);
int d4skip(DATA4* data, long count);
int d4go(DATA4* data, long recNo);
int d4goLow(DATA4* data, long recNo, int goForWrite);
long d4recCount(DATA4* data);
long d4recNo(DATA4* data);
const char* d4fileName(DATA4* data);
const char* d4alias(DATA4* data);
int d4appendStart(DATA4* data, int useMemoEntries);
int d4append(DATA4* data);
void d4blank(DATA4* data);
void d4delete(DATA4* data);
void d4recall(DATA4* data);
int d4deleted(DATA4* data);

void f4assign(FIELD4* field, const char* text);
void f4assignLong(FIELD4* field, long value);
void f4assignDouble(FIELD4* field, double value);
long f4long(FIELD4* field);
double f4double(FIELD4* field);
int f4true(FIELD4* field);
const char* f4ptr(FIELD4* field);
unsigned f4len(FIELD4* field);
int f4type(FIELD4* field);
int f4decimals(FIELD4* field);
const char* f4name(FIELD4* field);
