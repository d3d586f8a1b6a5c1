// The engine's calls as functions on handles, for callers written that way.
#include <strings.h>

#include "nvdatabase/internal.h"

namespace {
// Turns a field handle into a Field4 bound by number to its table, which most f4 functions below
// work through. A null handle, one with no table or one whose table is closed gives an unbound
// Field4, so those functions make no check of their own. The table is read through the handle, so
// its DATA4 must still exist.
Field4 fieldOf(FIELD4* f) {
  if (!f || !f->data || !f->data->isOpen) return Field4();
  Data4 d(f->data);
  return Field4(d, f->number);
}
}  // namespace

DATA4* code4data(CODE4* code, const char* alias) { return code ? code->data(alias).dat() : nullptr; }

DATA4* d4open(CODE4* code, const char* name) {
  if (!code) return nullptr;
  Data4 d;
  // The pointer outlives d because the table stays open until it is closed or its CODE4 is
  // destroyed. The test is against 0 because r4noOpen is positive and must also give null.
  return d.open(*code, name) == 0 ? d.dat() : nullptr;
}

DATA4* d4create(CODE4* code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags) {
  if (!code) return nullptr;
  Data4 d;
  return d.create(*code, name, fields, tags) == 0 ? d.dat() : nullptr;
}

int d4close(DATA4* data) { return data ? Data4(data).close() : e4parm; }
int d4flush(DATA4* data) { return data ? Data4(data).flush() : e4parm; }
int d4pack(DATA4* data) { return data ? Data4(data).pack() : e4parm; }
int d4reindex(DATA4* data) { return data ? Data4(data).reindex() : e4parm; }

FIELD4* d4field(DATA4* data, const char* name) {
  if (!data || !data->isOpen || !name) return nullptr;
  for (FIELD4& f : data->fields)
    if (strcasecmp(f.name, name) == 0) return &f;
  // Only an open table lacking the name reports an error; a null or closed one returned null
  // above.
  data->fail(e4fieldName);
  return nullptr;
}

FIELD4* d4fieldJ(DATA4* data, int number) {
  // Numbers start at 1: with five fields, 1 gives fields[0], while 0 and 6 give null. Without the
  // lower check, 0 would become a huge index.
  if (!data || !data->isOpen || number < 1 || number > static_cast<int>(data->fields.size())) return nullptr;
  return &data->fields[static_cast<size_t>(number - 1)];
}

// Counts give 0 for a null table, the same as for an empty one, whereas calls returning a status
// give e4parm.
int d4numFields(DATA4* data) { return data ? Data4(data).numFields() : 0; }
int d4top(DATA4* data) { return data ? Data4(data).top() : e4parm; }
int d4bottom(DATA4* data) { return data ? Data4(data).bottom() : e4parm; }
int d4skip(DATA4* data, long count) { return data ? Data4(data).skip(count) : e4parm; }
int d4go(DATA4* data, long recNo) { return data ? Data4(data).go(recNo) : e4parm; }
// The last argument is ignored.
int d4goLow(DATA4* data, long recNo, int) { return d4go(data, recNo); }
long d4recCount(DATA4* data) { return data ? Data4(data).recCount() : 0; }
long d4recNo(DATA4* data) { return data ? Data4(data).recNo() : 0; }
const char* d4fileName(DATA4* data) { return data ? Data4(data).fileName() : ""; }
const char* d4alias(DATA4* data) { return data ? Data4(data).alias() : ""; }
int d4appendStart(DATA4* data, int useMemoEntries) { return data ? Data4(data).appendStart(useMemoEntries) : e4parm; }
int d4append(DATA4* data) { return data ? Data4(data).append() : e4parm; }
void d4blank(DATA4* data) {
  if (data) Data4(data).blank();
}
void d4delete(DATA4* data) {
  if (data) Data4(data).deleteRec();
}
void d4recall(DATA4* data) {
  if (data) Data4(data).recall();
}
int d4deleted(DATA4* data) { return data ? Data4(data).deleted() : 0; }

void f4assign(FIELD4* field, const char* text) { fieldOf(field).assign(text); }
void f4assignLong(FIELD4* field, long value) { fieldOf(field).assignLong(value); }
void f4assignDouble(FIELD4* field, double value) { fieldOf(field).assignDouble(value); }
long f4long(FIELD4* field) { return static_cast<long>(fieldOf(field)); }
double f4double(FIELD4* field) { return static_cast<double>(fieldOf(field)); }
int f4true(FIELD4* field) { return fieldOf(field).isTrue(); }
const char* f4ptr(FIELD4* field) {
  Field4 f = fieldOf(field);
  // f is destroyed on return, so an unbound field gets a literal, not a pointer into f.
  return f.isValid() ? f.ptr() : "";
}
unsigned f4len(FIELD4* field) { return fieldOf(field).len(); }
int f4type(FIELD4* field) { return fieldOf(field).type(); }
int f4decimals(FIELD4* field) { return fieldOf(field).decimals(); }
// Read straight from the handle, so it does not depend on the table being open.
const char* f4name(FIELD4* field) { return field ? field->name : ""; }
