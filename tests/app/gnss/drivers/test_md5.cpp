/*
 * Checks MD5Context against known digests, hashing each input in one call and then byte by byte,
 * with a single context that Init restarts before every message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/gnss/drivers/MD5Context.h"

namespace {

std::string Hex(const unsigned char* digest)
{
    std::string out;
    // Two hex digits plus the terminating null that snprintf writes.
    char two[3];
    for (size_t i = 0; i < MD5Context::kDigestSize; ++i) {
        // The zero padding keeps two characters per byte: 0x0c, the first byte for "a", gives
        // "0c", not "c".
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        out += two;
    }
    return out;
}

// The test suite of RFC 1321, appendix A.5.
TEST(MD5Context, Rfc1321Suite)
{
    const struct {
        const char* input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    MD5Context md5;
    unsigned char digest[MD5Context::kDigestSize];
    for (const auto& c : cases) {
        md5.Init();
        // The 80-digit input overruns MD5's 64-byte block by 16 bytes; the 62-character one fits,
        // but its padding and length need a second block.
        md5.Update(c.input, std::strlen(c.input));
        md5.Final(digest);
        EXPECT_EQ(Hex(digest), c.digest) << '"' << c.input << '"';
        // Fed one byte at a time the digest is the same.
        md5.Init();
        // For the empty input this loop makes no Update call, so Final directly follows Init.
        for (const char* p = c.input; *p; ++p)
            md5.Update(p, 1);
        md5.Final(digest);
        EXPECT_EQ(Hex(digest), c.digest) << "bytewise \"" << c.input << '"';
    }
}

}  // namespace
