#include "app/rawdata/Blowfish.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The cipher's initial tables are the fractional hexadecimal digits of pi:
// 18 words of the P-array, then the four S-boxes. They are made once rather
// than kept as a table, in fixed point with Machin's formula
// pi = 16 atan(1/5) - 4 atan(1/239): each term is one long division over
// the words still in play, where extracting every word on its own (the
// Bailey-Borwein-Plouffe way) costs time in the square of the table's
// length and took seconds on a slow device.
constexpr int kInitWords = 18 + 4 * 256;
// Each term's division drops less than one unit of the last word; three
// words more than the table keep the sum of ten thousand such drops below
// its last word.
constexpr int kGuardWords = 3;
// Word 0 holds the integer part.
constexpr int kWords = 1 + kInitWords + kGuardWords;

using Fixed = std::vector<std::uint32_t>;

// to = from / divisor, over the words from first on (those before it are
// zero in from, and so in the quotient; to's are left as they were).
void divide(Fixed& to, const Fixed& from, std::uint32_t divisor, int first)
{
    std::uint64_t rest = 0;
    for (int i = first; i < kWords; ++i) {
        const std::uint64_t part = (rest << 32) | from[static_cast<std::size_t>(i)];
        to[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(part / divisor);
        rest = part % divisor;
    }
}

// sum += value or sum -= value, value's words from first on.
void accumulate(Fixed& sum, const Fixed& value, int first, bool subtract)
{
    std::uint64_t carry = 0;
    for (int i = kWords - 1; i >= 0; --i) {
        const auto at = static_cast<std::size_t>(i);
        const std::uint64_t v = i >= first ? value[at] : 0;
        if (i < first && carry == 0)
            break;
        if (subtract) {
            const std::uint64_t take = v + carry;
            carry = sum[at] < take ? 1 : 0;
            sum[at] = static_cast<std::uint32_t>(sum[at] - take);
        } else {
            const std::uint64_t total = sum[at] + v + carry;
            sum[at] = static_cast<std::uint32_t>(total);
            carry = total >> 32;
        }
    }
}

// sum += factor * atan(1 / m), or -= when subtract, by the alternating
// series factor / ((2k + 1) m^(2k + 1)).
void add_arctan(Fixed& sum, std::uint32_t factor, std::uint32_t m, bool subtract)
{
    Fixed power(kWords, 0);
    Fixed term(kWords, 0);
    power[0] = factor;
    divide(power, power, m, 0);
    int first = 0;
    for (std::uint32_t k = 0; first < kWords; ++k) {
        divide(term, power, 2 * k + 1, first);
        accumulate(sum, term, first, subtract != (k % 2 == 1));
        divide(power, power, m * m, first);
        while (first < kWords && power[static_cast<std::size_t>(first)] == 0)
            ++first;
    }
}

const std::uint32_t* initial_words()
{
    static std::uint32_t words[kInitWords];
    static std::once_flag once;
    std::call_once(once, [] {
        Fixed pi(kWords, 0);
        add_arctan(pi, 16, 5, false);
        add_arctan(pi, 4, 239, true);
        std::copy(pi.begin() + 1, pi.begin() + 1 + kInitWords, words);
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
