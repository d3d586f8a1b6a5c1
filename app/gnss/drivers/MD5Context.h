// The MD5 digest of RFC 1321 (Digest authorisation of NTRIP casters), in the
// three steps of the reference implementation.
#pragma once

#include <cstddef>
#include <memory>

class MD5Context {
public:
    static constexpr size_t kDigestSize = 16;

    MD5Context();
    ~MD5Context();
    MD5Context(const MD5Context&) = delete;
    MD5Context& operator=(const MD5Context&) = delete;

    // The start values and a zero bit count.
    void Init();
    void Update(const unsigned char* bytes, size_t length);
    void Update(const char* text, size_t length) { Update(reinterpret_cast<const unsigned char*>(text), length); }
    // Pads, appends the bit count and writes the 16-byte digest; the context
    // starts again afterwards.
    void Final(unsigned char digest[kDigestSize]);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
