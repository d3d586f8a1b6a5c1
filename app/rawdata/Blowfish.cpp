#include "app/rawdata/Blowfish.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// The cipher's initial tables are the fractional hexadecimal digits of pi:
// 18 words of the P-array, then the four S-boxes. They are made once, with
// the Bailey-Borwein-Plouffe digit extraction, rather than kept as a table.
constexpr int kInitWords = 18 + 4 * 256;

// 16^e mod m; m stays below 2^17 here, so every product fits.
std::uint64_t pow16_mod(long e, std::uint64_t m)
{
    std::uint64_t result = 1 % m;
    std::uint64_t base = 16 % m;
    while (e > 0) {
        if (e & 1)
            result = result * base % m;
        base = base * base % m;
        e >>= 1;
    }
    return result;
}

// The fractional part of 16^d * sum(1 / (16^k (8k + j))).
long double series(int j, long d)
{
    long double sum = 0.0L;
    for (long k = 0; k <= d; ++k) {
        const std::uint64_t m = 8 * static_cast<std::uint64_t>(k) + static_cast<std::uint64_t>(j);
        sum += static_cast<long double>(pow16_mod(d - k, m)) / static_cast<long double>(m);
        sum -= std::floor(sum);
    }
    long double term = 1.0L;
    for (long k = d + 1; k <= d + 30; ++k) {
        term /= 16.0L;
        sum += term / (8.0L * k + j);
    }
    return sum - std::floor(sum);
}

// Eight hexadecimal digits of pi's fraction from digit position d (0: the
// first digit after the point).
std::uint32_t pi_word(long d)
{
    long double x = 4.0L * series(1, d) - 2.0L * series(4, d) - series(5, d) - series(6, d);
    x -= std::floor(x);
    return static_cast<std::uint32_t>(std::floor(x * 4294967296.0L));
}

const std::uint32_t* initial_words()
{
    static std::uint32_t words[kInitWords];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < kInitWords; ++i)
            words[i] = pi_word(8L * i);
    });
    return words;
}

std::uint32_t load_be(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void store_be(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

}  // namespace

CBlowfish::CBlowfish(const unsigned char* key, std::size_t length)
{
    const std::uint32_t* init = initial_words();
    std::memcpy(m_p, init, sizeof(m_p));
    std::memcpy(m_s, init + 18, sizeof(m_s));
    if (!key || length == 0)
        length = 0;
    std::size_t j = 0;
    for (int i = 0; i < 18; ++i) {
        std::uint32_t data = 0;
        for (int k = 0; k < 4; ++k) {
            data = (data << 8) | (length ? key[j] : 0);
            if (length)
                j = (j + 1) % length;
        }
        m_p[i] ^= data;
    }
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

std::uint32_t CBlowfish::F(std::uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void CBlowfish::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 0; i < 16; ++i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[16];
    l ^= m_p[17];
    left = l;
    right = r;
}

void CBlowfish::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 17; i > 1; --i) {
        l ^= m_p[i];
        r ^= F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= m_p[1];
    l ^= m_p[0];
    left = l;
    right = r;
}

void CBlowfish::EncryptECB(unsigned char* data, std::size_t length) const
{
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        std::uint32_t l = load_be(data + i);
        std::uint32_t r = load_be(data + i + 4);
        EncryptBlock(l, r);
        store_be(data + i, l);
        store_be(data + i + 4, r);
    }
}

void CBlowfish::DecryptECB(unsigned char* data, std::size_t length) const
{
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        std::uint32_t l = load_be(data + i);
        std::uint32_t r = load_be(data + i + 4);
        DecryptBlock(l, r);
        store_be(data + i, l);
        store_be(data + i + 4, r);
    }
}
