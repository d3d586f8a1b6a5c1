// Relation views: the rows of a table in its selected tag's order, filtered by
// a query and ordered by a sort expression, moved through by row.
#include <algorithm>

#include "nvdatabase/internal.h"

int Relate4set::init(Data4& master) {
  free();
  if (!master.isValid()) return e4parm;
  data_ = master;
  return 0;
}

void Relate4set::free() {
  data_ = Data4();
  rows_.clear();
  pos_ = -1;
  built_ = false;
  query_.clear();
  sort_.clear();
}

int Relate4set::skipEnable(int enable) {
  skipEnabled_ = enable != 0;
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

int Relate4set::rebuild() {
  DATA4* d = data_.dat();
  if (!d || !d->isOpen) return e4parm;
  int rc = d->writeCurrent();
  if (rc != 0) return rc;
  if (built_ && builtVersion_ == d->version && builtTag_ == d->selected && builtQuery_ == query_ &&
      builtSort_ == sort_)
    return 0;

  std::vector<long> order;
  if (d->selected) {
    order.reserve(d->selected->entries.size());
    for (const auto& e : d->selected->entries) order.push_back(static_cast<long>(e.rec));
  } else {
    order.reserve(static_cast<size_t>(d->count));
    for (long n = 1; n <= d->count; ++n) order.push_back(n);
  }

  if (query_.empty() && sort_.empty()) {
    rows_ = std::move(order);
  } else {
    nvdb::Expr query, sort;
    if (!query_.empty() && (rc = query.parse(d, query_)) != 0) return rc;
    if (!sort_.empty() && (rc = sort.parse(d, sort_)) != 0) return rc;
    std::vector<long> rank(static_cast<size_t>(d->count) + 1, -1);
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] >= 1 && order[i] <= d->count) rank[static_cast<size_t>(order[i])] = static_cast<long>(i);
    struct Row {
      std::string key;
      long rank;
      long rec;
    };
    std::vector<Row> rows;
    rows.reserve(order.size());
    rc = d->forEachRecord([&](long n, const char* r) {
      long k = rank[static_cast<size_t>(n)];
      if (k < 0 || (query.valid() && !query.truth(r))) return true;
      Row row{std::string(), k, n};
      if (sort.valid()) sort.key(r, row.key);
      rows.push_back(std::move(row));
      return true;
    });
    if (rc != 0) return rc;
    // Equal sort keys keep the tag's order, so a sort is stable from view to view.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      int c = a.key.compare(b.key);
      return c != 0 ? c < 0 : a.rank < b.rank;
    });
    rows_.clear();
    rows_.reserve(rows.size());
    for (const Row& r : rows) rows_.push_back(r.rec);
  }
  built_ = true;
  builtVersion_ = d->version;
  builtTag_ = d->selected;
  builtQuery_ = query_;
  builtSort_ = sort_;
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
  if (!d || !d->isOpen || !built_) return e4parm;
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
