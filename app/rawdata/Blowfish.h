// Blowfish (B. Schneier, "Description of a New Variable-Length Key, 64-Bit
// Block Cipher", Fast Software Encryption 1993) in ECB mode: the cipher of
// the enciphered raw-data log.
#pragma once

#include <cstddef>
#include <cstdint>

class CBlowfish {
public:
    // key: 1 to 56 bytes.
    CBlowfish(const unsigned char* key, std::size_t length);

    // Each 8-byte block on its own, its halves taken big-endian; length a
    // multiple of 8 (a shorter tail is left as it is).
    void EncryptECB(unsigned char* data, std::size_t length) const;
    void DecryptECB(unsigned char* data, std::size_t length) const;

    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

private:
    std::uint32_t F(std::uint32_t x) const;

    std::uint32_t m_p[18];
    std::uint32_t m_s[4][256];
};
