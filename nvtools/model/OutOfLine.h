// A group of members an element seldom has, kept out of line: an element that
// never had any of them carries one null pointer instead of the group, which
// keeps a job of a hundred thousand points small. Reading an absent group
// gives its default values; copies are deep, so copied elements never share.
#pragma once

#include <memory>

template <class T>
class OutOfLine {
public:
    OutOfLine() = default;
    OutOfLine(const OutOfLine& other) : m_p(other.m_p ? std::make_unique<T>(*other.m_p) : nullptr) {}
    OutOfLine(OutOfLine&&) noexcept = default;
    OutOfLine& operator=(const OutOfLine& other) {
        if (this != &other) m_p = other.m_p ? std::make_unique<T>(*other.m_p) : nullptr;
        return *this;
    }
    OutOfLine& operator=(OutOfLine&&) noexcept = default;
    ~OutOfLine() = default;

    // The group's values: the defaults while it was never written.
    const T& get() const { return m_p ? *m_p : Defaults(); }
    const T* operator->() const { return &get(); }
    // The group for writing, made on first use.
    T& edit() {
        if (!m_p) m_p = std::make_unique<T>();
        return *m_p;
    }
    bool present() const { return m_p != nullptr; }
    // Back to the defaults.
    void reset() { m_p.reset(); }

private:
    static const T& Defaults() {
        static const T values{};
        return values;
    }

    std::unique_ptr<T> m_p;
};
