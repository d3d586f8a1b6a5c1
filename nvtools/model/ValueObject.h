// Attribute values that may be absent, and the static writers through which
// every element writes an attribute value or element text in the job file's
// one number format.
#pragma once

#include <cstdint>

#include "core/CString.h"

class FStream;

// A value with a no-value flag (set after construction).
class ValueObject {
public:
    ValueObject() = default;
    ValueObject(const ValueObject&) = default;
    ValueObject& operator=(const ValueObject&) = default;
    virtual ~ValueObject() = default;

    virtual bool isNothing() const { return m_nothing; }
    // Sets the no-value flag; the stored value stays.
    virtual void setToNothing() { m_nothing = true; }

protected:
    bool m_nothing = true;
};

// Texts: only the writer.
class StringObject : public ValueObject {
public:
    // Writes the text, with the characters XML reserves escaped; an empty
    // text writes nothing (the element writer puts the quotes around it).
    static void streamOut(const CString& text, FStream& out);
};

class BooleanObject : public ValueObject {
public:
    static constexpr const wchar_t* kstrTrue = L"true";
    static constexpr const wchar_t* kstrFalse = L"false";

    BooleanObject() = default;
    // Holds the value (no longer nothing).
    explicit BooleanObject(bool value) { setValue(value); }

    virtual bool value() const { return m_value; }
    virtual void setValue(bool value) {
        m_value = value;
        m_nothing = false;
    }
    // "true" or "false".
    virtual CString toString() const;

    static void streamOut(bool value, FStream& out);

private:
    bool m_value = false;
};

class IntegerObject : public ValueObject {
public:
    virtual std::int32_t value() const { return m_value; }
    virtual void setValue(std::int32_t value) {
        m_value = value;
        m_nothing = false;
    }
    // Writes the value with streamOut unless there is none.
    virtual void toStream(FStream& out) const;
    // "%d".
    virtual CString toString() const;

    static void streamOut(std::int32_t value, FStream& out);

private:
    std::int32_t m_value = 0;
};

// Lengths and coordinates (job units), eight decimals.
class DoubleObject : public ValueObject {
public:
    virtual double value() const { return m_value; }
    virtual void setValue(double value) {
        m_value = value;
        m_nothing = false;
    }
    virtual void toStream(FStream& out) const;
    // "%.8lf" in the C number format whatever the process locale.
    virtual CString toString() const;

    static void streamOut(double value, FStream& out);

private:
    double m_value = 0.0;
};

// Angles (degrees or the job's angular unit), twelve decimals.
class AngleObject : public ValueObject {
public:
    virtual double value() const { return m_value; }
    virtual void setValue(double value) {
        m_value = value;
        m_nothing = false;
    }
    virtual void toStream(FStream& out) const;
    // "%.12lf" in the C number format.
    virtual CString toString() const;

    static void streamOut(double value, FStream& out);

private:
    double m_value = 0.0;
};

// An enumeration value; 0, the "null" word of every enumeration, is no value.
class EnumObject {
public:
    std::int32_t value() const { return m_value; }
    void setValue(std::int32_t value) { m_value = value; }
    bool isNothing() const { return m_value == 0; }
    void setToNothing() { m_value = 0; }

private:
    std::int32_t m_value = 0;
};
