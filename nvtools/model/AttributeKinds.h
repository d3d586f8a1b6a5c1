// The accessor families (get, set, hasValue_, resetValue_) of model element
// attributes, one macro per way an attribute records whether it has a value:
//   KV_ATTR_FLAGGED  a has-value flag of its own: set raises it, reset lowers
//                    it and keeps the value (field: a Flagged<T>);
//   KV_ATTR_TEXT     text, has a value when not empty, reset empties it;
//   KV_ATTR_REAL     double, has a value above -99999999.0, reset unsets it;
//   KV_ATTR_CODE     enumeration or state, has a value when not 0 ("null");
//   KV_ATTR_POSITIVE integer, has a value above 0, reset stores 0;
//   KV_ATTR_INDEX    integer, has a value at 0 or above, reset stores -1.
// Each expands to four virtual members in that order, inside a class body.
#pragma once

#include "core/CString.h"

// A value with a has-value flag of its own.
template <class T>
struct Flagged {
    T value{};
    bool has = false;

    void set(const T& v) {
        value = v;
        has = true;
    }
};

inline constexpr double kAttrUnset = -99999999.0;

#define KV_ATTR_FLAGGED(NAME, TYPE, FIELD)                          \
    virtual TYPE get##NAME() const { return FIELD.value; }          \
    virtual void set##NAME(TYPE v) { FIELD.set(v); }                \
    virtual bool hasValue_##NAME() const { return FIELD.has; }      \
    virtual void resetValue_##NAME() { FIELD.has = false; }

#define KV_ATTR_TEXT(NAME, FIELD)                                   \
    virtual CString get##NAME() const { return FIELD; }             \
    virtual void set##NAME(CString v) { FIELD = v; }                \
    virtual bool hasValue_##NAME() const { return !FIELD.IsEmpty(); } \
    virtual void resetValue_##NAME() { FIELD.Empty(); }

#define KV_ATTR_REAL(NAME, FIELD)                                   \
    virtual double get##NAME() const { return FIELD; }              \
    virtual void set##NAME(double v) { FIELD = v; }                 \
    virtual bool hasValue_##NAME() const { return FIELD > kAttrUnset; } \
    virtual void resetValue_##NAME() { FIELD = kAttrUnset; }

#define KV_ATTR_CODE(NAME, FIELD)                                   \
    virtual int get##NAME() const { return FIELD; }                 \
    virtual void set##NAME(int v) { FIELD = v; }                    \
    virtual bool hasValue_##NAME() const { return FIELD != 0; }     \
    virtual void resetValue_##NAME() { FIELD = 0; }

#define KV_ATTR_POSITIVE(NAME, FIELD)                               \
    virtual int get##NAME() const { return FIELD; }                 \
    virtual void set##NAME(int v) { FIELD = v; }                    \
    virtual bool hasValue_##NAME() const { return FIELD > 0; }      \
    virtual void resetValue_##NAME() { FIELD = 0; }

#define KV_ATTR_INDEX(NAME, FIELD)                                  \
    virtual int get##NAME() const { return FIELD; }                 \
    virtual void set##NAME(int v) { FIELD = v; }                    \
    virtual bool hasValue_##NAME() const { return FIELD >= 0; }     \
    virtual void resetValue_##NAME() { FIELD = -1; }
