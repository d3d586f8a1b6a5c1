// Relation views: the rows of a table in its selected tag's order, filtered by
// a query and ordered by a sort expression, moved through by row. A view
// follows the table's changes in place, one row for each record written, and
// a view of a large table can be built a slice at a time, so that what shows
// it never stands still while a million keys are read and sorted.
#include <algorithm>

#include "nvdatabase/internal.h"

namespace {

// Records written since the view was built that are put back in place; more
// are cheaper built again. Records that only leave the view (deleted ones)
// leave it in one pass, however many.
constexpr size_t kMostChanges = 4096;

}  // namespace

struct Relate4set::Build {
  Shape shape;
  nvdb::Expr query, sort;
  bool parsed = false;
  unsigned long version = 0;  // the table's when the build began
  long next = 1, end = 0;     // the next record to read, the last
  std::vector<RowKey> keys;   // the rows read so far, in order
};

Relate4set::Relate4set() : build_(std::make_unique<Build>()) {}

Relate4set::Relate4set(Data4& master) : Relate4set() { init(master); }

Relate4set::Relate4set(const Relate4set& other)
    : Relate4(other),
      skipEnabled_(other.skipEnabled_),
      inSteps_(other.inSteps_),
      slice_(other.slice_),
      query_(other.query_),
      sort_(other.sort_),
      rows_(other.rows_),
      pos_(other.pos_),
      builtVersion_(other.builtVersion_),
      builtShape_(other.builtShape_),
      built_(other.built_),
      building_(other.building_),
      build_(std::make_unique<Build>(*other.build_)) {}

Relate4set& Relate4set::operator=(const Relate4set& other) {
  if (this == &other) return *this;
  Relate4::operator=(other);
  skipEnabled_ = other.skipEnabled_;
  inSteps_ = other.inSteps_;
  slice_ = other.slice_;
  query_ = other.query_;
  sort_ = other.sort_;
  rows_ = other.rows_;
  pos_ = other.pos_;
  builtVersion_ = other.builtVersion_;
  builtShape_ = other.builtShape_;
  built_ = other.built_;
  building_ = other.building_;
  *build_ = *other.build_;
  return *this;
}

Relate4set::~Relate4set() = default;

int Relate4set::init(Data4& master) {
  if (!master.isValid()) {
    free();
    return e4parm;
  }
  // The same table again keeps its view: it is brought up to date at its
  // next use, from the table's changes since.
  if (data_.dat() == master.dat() && built_) return 0;
  free();
  data_ = master;
  return 0;
}

void Relate4set::free() {
  data_ = Data4();
  rows_.clear();
  pos_ = -1;
  built_ = false;
  building_ = false;
  *build_ = Build();
  query_.clear();
  sort_.clear();
}

int Relate4set::skipEnable(int enable) {
  skipEnabled_ = enable != 0;
  return 0;
}

int Relate4set::buildInSteps(int enable, long slice) {
  inSteps_ = enable != 0;
  slice_ = std::max(1L, slice);
  return 0;
}

int Relate4set::querySet(const char* expression) {
  if (!isValid()) return e4parm;
  if (!expression || !*expression) {
    query_.clear();
    return 0;
  }
  nvdb::Expr e;
  int rc = e.parse(data_.dat(), expression);
  if (rc == 0 && e.type() != nvdb::VType::Logical) rc = e4typeSub;
  if (rc != 0) return rc;
  query_ = expression;
  return 0;
}

int Relate4set::sortSet(const char* expression) {
  if (!isValid()) return e4parm;
  if (!expression || !*expression) {
    sort_.clear();
    return 0;
  }
  nvdb::Expr e;
  int rc = e.parse(data_.dat(), expression);
  if (rc == 0 && e.type() == nvdb::VType::Logical) rc = e4typeSub;
  if (rc != 0) return rc;
  sort_ = expression;
  return 0;
}

// Equal sort keys keep the tag's order (its key, then the record), and
// without a tag the records' order, so that a sort is stable from view to
// view and a row put in place lands where a whole build puts it.
bool Relate4set::before(const RowKey& a, const RowKey& b) {
  if (int c = a.sort.compare(b.sort); c != 0) return c < 0;
  if (int c = a.tie.compare(b.tie); c != 0) return c < 0;
  return a.rec < b.rec;
}

bool Relate4set::keyOf(long rec, const char* record, RowKey& out) const {
  const DATA4* d = data_.dat();
  out.rec = rec;
  out.sort.clear();
  out.tie.clear();
  if (d->selected) {
    d->selected->key.key(record, out.tie);
    // Only the records the tag holds: its filter's and, in a unique tag,
    // the first of a key.
    if (d->selected->entries.find(nvdb::EntryRef{out.tie, static_cast<uint32_t>(rec)}) == d->selected->entries.end())
      return false;
  }
  if (build_->query.valid() && !build_->query.truth(record)) return false;
  if (build_->sort.valid()) build_->sort.key(record, out.sort);
  return true;
}

bool Relate4set::keyOfRow(long rec, RowKey& out) const {
  DATA4* d = data_.dat();
  scratch_.resize(d->recordLen);
  return d->readRecord(rec, scratch_.data()) == 0 && keyOf(rec, scratch_.data(), out);
}

int Relate4set::parseShape() {
  DATA4* d = data_.dat();
  build_->query = nvdb::Expr();
  build_->sort = nvdb::Expr();
  int rc = 0;
  if (!query_.empty() && (rc = build_->query.parse(d, query_)) != 0) return rc;
  if (!sort_.empty() && (rc = build_->sort.parse(d, sort_)) != 0) return rc;
  return 0;
}

bool Relate4set::followChanges() {
  DATA4* d = data_.dat();
  const unsigned long since = builtVersion_;
  if (since >= d->version) return since == d->version;
  // Every version step since must be one record's.
  auto first = std::upper_bound(d->journal.begin(), d->journal.end(), since,
                                [](unsigned long v, const DATA4::Change& c) { return v < c.version; });
  const size_t steps = static_cast<size_t>(d->journal.end() - first);
  if (steps != d->version - since) return false;
  if (!build_->parsed) {
    if (parseShape() != 0) return false;
    build_->parsed = true;
  }
  std::vector<long> changed;
  bool rewritten = false;
  for (auto it = first; it != d->journal.end(); ++it) {
    changed.push_back(it->rec);
    rewritten = rewritten || !it->appended;
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  // The keys of the records that stay in the view; the others (deleted, or
  // left out by the query) only leave it, however many they are.
  std::vector<RowKey> keys;
  for (long rec : changed) {
    RowKey key;
    if (rec < 1 || rec > d->count || !keyOfRow(rec, key)) continue;
    if (keys.size() == kMostChanges) return false;
    keys.push_back(std::move(key));
  }
  // The records written leave their rows first, in one pass, so that every
  // row left is one whose record stands where its key puts it.
  if (rewritten) {
    std::vector<char> leaving(static_cast<size_t>(changed.back()) + 1, 0);
    for (long rec : changed)
      if (rec >= 0) leaving[static_cast<size_t>(rec)] = 1;
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&leaving](long rec) {
                                 return rec >= 0 && static_cast<size_t>(rec) < leaving.size() &&
                                        leaving[static_cast<size_t>(rec)] != 0;
                               }),
                rows_.end());
  }
  // Then each goes where its key puts it among them, found by reading the
  // records of a few rows, and all go in in one pass.
  std::vector<std::pair<size_t, RowKey>> places;
  RowKey probe;
  for (RowKey& key : keys) {
    size_t low = 0, high = rows_.size();
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      if (!keyOfRow(rows_[mid], probe)) return false;  // not the rows the view was built from
      if (before(probe, key))
        low = mid + 1;
      else
        high = mid;
    }
    places.emplace_back(low, std::move(key));
  }
  if (places.empty()) {
    builtVersion_ = d->version;
    return true;
  }
  // One record (a store, an edit) goes in where it belongs; more in one
  // pass over the rows.
  if (places.size() == 1) {
    rows_.insert(rows_.begin() + static_cast<long>(places.front().first), places.front().second.rec);
    builtVersion_ = d->version;
    return true;
  }
  std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : before(a.second, b.second);
  });
  std::vector<long> merged;
  merged.reserve(rows_.size() + places.size());
  size_t from = 0;
  for (const auto& [at, key] : places) {
    merged.insert(merged.end(), rows_.begin() + static_cast<long>(from), rows_.begin() + static_cast<long>(at));
    merged.push_back(key.rec);
    from = at;
  }
  merged.insert(merged.end(), rows_.begin() + static_cast<long>(from), rows_.end());
  rows_.swap(merged);
  builtVersion_ = d->version;
  return true;
}

int Relate4set::startBuild() {
  DATA4* d = data_.dat();
  *build_ = Build();
  int rc = parseShape();
  if (rc != 0) return rc;
  build_->parsed = true;
  build_->shape = shape();
  build_->version = d->version;
  build_->end = d->count;
  build_->next = 1;
  building_ = true;
  built_ = false;
  rows_.clear();
  return 0;
}

int Relate4set::buildStep(long records) {
  DATA4* d = data_.dat();
  if (!building_) return 0;
  // The table as the build began; what changed since comes in afterwards,
  // from the table's changes.
  const long last = std::min(build_->end, std::min(d->count, build_->next + records - 1));
  std::vector<RowKey> slice;
  slice.reserve(static_cast<size_t>(std::max(0L, last - build_->next + 1)));
  scratch_.resize(d->recordLen);
  for (long n = build_->next; n <= last; ++n) {
    if (d->readRecord(n, scratch_.data()) != 0) continue;
    RowKey key;
    if (keyOf(n, scratch_.data(), key)) slice.push_back(std::move(key));
  }
  build_->next = last + 1;
  std::sort(slice.begin(), slice.end(), before);
  const size_t held = build_->keys.size();
  build_->keys.insert(build_->keys.end(), std::make_move_iterator(slice.begin()), std::make_move_iterator(slice.end()));
  std::inplace_merge(build_->keys.begin(), build_->keys.begin() + static_cast<long>(held), build_->keys.end(), before);
  // The rows read so far, in their order, are the view meanwhile.
  rows_.clear();
  rows_.reserve(build_->keys.size());
  for (const RowKey& k : build_->keys) rows_.push_back(k.rec);
  if (build_->next <= build_->end && build_->next <= d->count) return 1;
  build_->keys.clear();
  build_->keys.shrink_to_fit();
  building_ = false;
  built_ = true;
  builtVersion_ = build_->version;
  builtShape_ = build_->shape;
  // What was written while it was built comes in now; a table changed past
  // that is read again.
  if (followChanges()) return 0;
  return startBuild() == 0 ? 1 : 0;
}

int Relate4set::step() {
  if (!isValid()) return 0;
  return building_ ? buildStep(slice_) : 0;
}

Relate4set::Shape Relate4set::shape() const { return Shape{data_.dat()->selected, query_, sort_}; }

int Relate4set::rebuild() {
  DATA4* d = data_.dat();
  if (!d || !d->isOpen) return e4parm;
  int rc = d->writeCurrent();
  if (rc != 0) return rc;
  if (building_ && build_->shape == shape()) {
    // A view not built in steps is wanted whole now.
    while (!inSteps_ && buildStep(slice_) == 1) {
    }
    return 0;
  }
  if (built_ && builtShape_ == shape() && followChanges()) return 0;
  rc = startBuild();
  if (rc != 0) {
    building_ = false;
    return rc;
  }
  while (buildStep(slice_) == 1 && !inSteps_) {
  }
  return 0;
}

int Relate4set::top() {
  int rc = rebuild();
  if (rc != 0) return rc;
  if (rows_.empty()) {
    pos_ = 0;
    data_.dat()->setEof();
    return r4eof;
  }
  pos_ = 0;
  return data_.go(rows_[0]);
}

int Relate4set::skip(long count) {
  DATA4* d = data_.dat();
  if (!d || !d->isOpen || (!built_ && !building_)) return e4parm;
  if (count < 0 && !skipEnabled_) return e4parm;
  long size = static_cast<long>(rows_.size());
  long pos = std::clamp(pos_, 0L, size);
  if (count >= size - pos) {
    int rc = d->writeCurrent();
    if (rc != 0) return rc;
    pos_ = size;
    d->setEof();
    return r4eof;
  }
  if (count < -pos) {
    if (size == 0) return r4eof;
    pos_ = 0;
    int rc = data_.go(rows_[0]);
    return rc != 0 ? rc : r4bof;
  }
  pos_ = pos + count;
  return data_.go(rows_[static_cast<size_t>(pos_)]);
}

long Relate4set::rowOf(long rec) const {
  // The rows stand in their keys' order: the record's key, read from it,
  // finds its row with a few other rows' records read, where a search row
  // by row takes a millisecond at two million. A row not where its key
  // puts it (a view not brought up to its table) is looked for row by row.
  const DATA4* d = data_.dat();
  if (d && build_->parsed && rec >= 1 && rec <= d->count && !rows_.empty()) {
    RowKey key, probe;
    bool read = keyOfRow(rec, key);
    size_t low = 0, high = rows_.size();
    while (read && low < high) {
      const size_t mid = low + (high - low) / 2;
      read = keyOfRow(rows_[mid], probe);
      if (before(probe, key))
        low = mid + 1;
      else
        high = mid;
    }
    if (read && low < rows_.size() && rows_[low] == rec) return static_cast<long>(low);
  }
  auto at = std::find(rows_.begin(), rows_.end(), rec);
  return at == rows_.end() ? -1 : static_cast<long>(at - rows_.begin());
}
