#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "siphash.h"

using namespace quovel;

namespace {

using Bytes = std::vector<uint8_t>;

uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// A one-shot SipHash written straight from the algorithm's description: pad the message
// with zeros to 7 mod 8 bytes, append the length byte, compress every block, finalise.
uint64_t reference_siphash(const Bytes& message, uint64_t k0, uint64_t k1, int c, int d) {
    uint64_t v[4] = {k0 ^ 0x736f6d6570736575, k1 ^ 0x646f72616e646f6d, k0 ^ 0x6c7967656e657261,
                     k1 ^ 0x7465646279746573};
    auto sipround = [&] {
        v[0] += v[1]; v[2] += v[3];
        v[1] = rotl(v[1], 13); v[3] = rotl(v[3], 16);
        v[1] ^= v[0]; v[3] ^= v[2];
        v[0] = rotl(v[0], 32);
        v[2] += v[1]; v[0] += v[3];
        v[1] = rotl(v[1], 17); v[3] = rotl(v[3], 21);
        v[1] ^= v[2]; v[3] ^= v[0];
        v[2] = rotl(v[2], 32);
    };
    Bytes padded = message;
    while (padded.size() % 8 != 7) padded.push_back(0);
    padded.push_back(uint8_t(message.size()));
    for (size_t b = 0; b < padded.size(); b += 8) {
        uint64_t m = 0;
        for (int k = 0; k < 8; ++k) m |= uint64_t{padded[b + k]} << (8 * k);
        v[3] ^= m;
        for (int r = 0; r < c; ++r) sipround();
        v[0] ^= m;
    }
    v[2] ^= 0xff;
    for (int r = 0; r < d; ++r) sipround();
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

Bytes counting_bytes(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i);
    return b;
}

Bytes hex_bytes(const char* hex) {
    Bytes out;
    auto nibble = [](char ch) { return ch <= '9' ? ch - '0' : ch - 'a' + 10; };
    for (const char* p = hex; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(uint8_t(nibble(p[0]) * 16 + nibble(p[1])));
        p += 2;
    }
    return out;
}

constexpr uint64_t KEY0 = 0x0706050403020100, KEY1 = 0x0f0e0d0c0b0a0908;  // bytes 00..0f

}  // namespace

// The published SipHash-2-4 vectors (key 00..0f) pin the round function and the
// padding; the 1-3 variant differs only in the round counts.
TEST(SipHash, PublishedTwoFourVectors) {
    struct Case {
        size_t length;
        uint64_t expected;
    };
    for (const Case& c : {Case{0, 0x726fdb47dd0e0e31}, Case{15, 0xa129ca6149be45e5}}) {
        const Bytes message = counting_bytes(c.length);
        SipHasher<2, 4> h(KEY0, KEY1);
        h.write(message);
        EXPECT_EQ(h.finish(), c.expected) << c.length;
        EXPECT_EQ(reference_siphash(message, KEY0, KEY1, 2, 4), c.expected) << c.length;
    }
}

TEST(SipHash, ZeroKeyOneThreeValues) {
    struct Case {
        const char* hex;
        uint64_t expected;
    };
    const Case cases[] = {
        {"0100000000000000", 2206609067086327257ULL},
        {"0000000000000000 0000", 764595047648559848ULL},
        {"0000000000000000 0304", uint64_t(-8654779130179705044LL)},
        // A 110-byte stream that starts with an empty 9x9 board encoding.
        {"0200000000000000 00000000000000000000000000000000 0200000000000000 "
         "00000000000000000000000000000000 09 09 01 0000000000000000 0000000000000000 00 "
         "0000000000000000 00 0000000000000000 0000f040 2800 f300 01 0100000000000000 "
         "7c048c6adbd05dfc",
         0xcd4b6ebd4edc3d9c},
    };
    for (const Case& c : cases) {
        const Bytes message = hex_bytes(c.hex);
        EXPECT_EQ(siphash13(message), c.expected) << c.hex;
        EXPECT_EQ(reference_siphash(message, 0, 0, 1, 3), c.expected) << c.hex;
    }
    EXPECT_EQ(hex_bytes(cases[3].hex).size(), 110u);
}

// Every length around the block boundaries, keyed and unkeyed, against the reference;
// and every way of cutting the bytes into two writes gives the same value.
TEST(SipHash, StreamingMatchesReferenceForAnySplit) {
    std::mt19937_64 rng(7);
    for (size_t length = 0; length <= 40; ++length) {
        Bytes message(length);
        for (auto& b : message) b = uint8_t(rng());
        for (auto [k0, k1] : {std::pair<uint64_t, uint64_t>{0, 0}, {KEY0, KEY1}}) {
            const uint64_t expected = reference_siphash(message, k0, k1, 1, 3);
            EXPECT_EQ(siphash13(message, k0, k1), expected) << length;
            for (size_t cut = 0; cut <= length; ++cut) {
                SipHasher13 h(k0, k1);
                h.write(std::span(message).first(cut));
                h.write(std::span(message).subspan(cut));
                ASSERT_EQ(h.finish(), expected) << length << " cut at " << cut;
            }
        }
    }
}

// The integer writers are little-endian byte writes, at any offset in the stream.
TEST(SipHash, IntegerWritesAreLittleEndianBytes) {
    for (size_t offset = 0; offset < 8; ++offset) {
        Bytes expected = counting_bytes(offset);
        ZeroKeyHasher h;
        h.write(expected);
        h.write_u8(0xab);
        h.write_u16(0x0201);
        h.write_u32(0x06050403);
        h.write_u64(0x0e0d0c0b0a090807);
        h.write_u16(0x1110);
        for (uint8_t b : {0xab, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x10, 0x11}) expected.push_back(b);
        EXPECT_EQ(h.finish(), siphash13(expected)) << offset;
    }
}

TEST(SipHash, FinishLeavesTheHasherUsable) {
    const Bytes message = counting_bytes(21);
    ZeroKeyHasher h;
    h.write(std::span(message).first(5));
    EXPECT_EQ(h.finish(), siphash13(std::span(message).first(5)));
    EXPECT_EQ(h.finish(), siphash13(std::span(message).first(5)));
    h.write(std::span(message).subspan(5));
    EXPECT_EQ(h.finish(), siphash13(message));
}

// Only the low byte of the length enters the last block.
TEST(SipHash, LongStreams) {
    std::mt19937_64 rng(11);
    for (size_t length : {255u, 256u, 257u, 1000u}) {
        Bytes message(length);
        for (auto& b : message) b = uint8_t(rng());
        EXPECT_EQ(siphash13(message), reference_siphash(message, 0, 0, 1, 3)) << length;
    }
}
