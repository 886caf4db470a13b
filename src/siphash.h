// SipHash with a 64-bit result as a streaming hasher. Every hash the module exposes is
// SipHash-1-3 under the all-zero key, so values are stable across runs and processes.
//
// The result depends only on the concatenation of the bytes written, never on how they
// were split into writes. Integers are written little-endian whatever the host order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quovel {

template <int CompressionRounds, int FinalRounds>
class SipHasher {
public:
    constexpr explicit SipHasher(uint64_t k0 = 0, uint64_t k1 = 0)
        : v0_(k0 ^ 0x736f6d6570736575), v1_(k1 ^ 0x646f72616e646f6d),
          v2_(k0 ^ 0x6c7967656e657261), v3_(k1 ^ 0x7465646279746573) {}

    constexpr void write(std::span<const uint8_t> bytes) {
        length_ += bytes.size();
        while (tail_len_ != 0 && !bytes.empty()) {
            push_tail_byte(bytes.front());
            bytes = bytes.subspan(1);
        }
        for (; bytes.size() >= 8; bytes = bytes.subspan(8)) compress(load_le(bytes.first<8>()));
        for (uint8_t byte : bytes) push_tail_byte(byte);
    }

    constexpr void write_u8(uint8_t value) {
        length_ += 1;
        push_tail_byte(value);
    }
    constexpr void write_u16(uint16_t value) { write_partial(value, 2); }
    constexpr void write_u32(uint32_t value) { write_partial(value, 4); }

    // A whole block: when the stream is block-aligned it goes straight into the state.
    constexpr void write_u64(uint64_t value) {
        length_ += 8;
        if (tail_len_ == 0) {
            compress(value);
        } else {
            const unsigned shift = 8 * tail_len_;
            compress(tail_ | (value << shift));
            tail_ = value >> (64 - shift);
        }
    }

    // The value of everything written so far; the hasher can keep going afterwards.
    constexpr uint64_t finish() const {
        SipHasher s = *this;
        const uint64_t last = ((length_ & 0xff) << 56) | tail_;
        s.compress(last);
        s.v2_ ^= 0xff;
        for (int r = 0; r < FinalRounds; ++r) s.round();
        return s.v0_ ^ s.v1_ ^ s.v2_ ^ s.v3_;
    }

private:
    static constexpr uint64_t load_le(std::span<const uint8_t, 8> p) {
        uint64_t v = 0;
        for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
        return v;
    }

    constexpr void round() {
        v0_ += v1_;
        v1_ = std::rotl(v1_, 13);
        v1_ ^= v0_;
        v0_ = std::rotl(v0_, 32);
        v2_ += v3_;
        v3_ = std::rotl(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = std::rotl(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = std::rotl(v1_, 17);
        v1_ ^= v2_;
        v2_ = std::rotl(v2_, 32);
    }

    constexpr void compress(uint64_t block) {
        v3_ ^= block;
        for (int r = 0; r < CompressionRounds; ++r) round();
        v0_ ^= block;
    }

    constexpr void push_tail_byte(uint8_t byte) {
        tail_ |= uint64_t{byte} << (8 * tail_len_);
        if (++tail_len_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_len_ = 0;
        }
    }

    // The low `bytes` bytes of value (1 to 7), little-endian.
    constexpr void write_partial(uint64_t value, unsigned bytes) {
        length_ += bytes;
        const unsigned free = 8 - tail_len_;
        if (bytes < free) {
            tail_ |= value << (8 * tail_len_);
            tail_len_ += bytes;
            return;
        }
        // Fills the block; value >> 64 would be undefined, but free >= 1 here.
        compress(tail_ | (value << (8 * tail_len_)));
        tail_ = bytes == free ? 0 : value >> (8 * free);
        tail_len_ = bytes - free;
    }

    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;      // 0 to 7 pending bytes, little-endian in the low bytes
    unsigned tail_len_ = 0;
    uint64_t length_ = 0;    // only its low byte reaches the result
};

using SipHasher13 = SipHasher<1, 3>;

// The module's one hashing primitive: SipHash-1-3 with both key halves zero.
using ZeroKeyHasher = SipHasher13;

inline constexpr uint64_t siphash13(std::span<const uint8_t> bytes, uint64_t k0 = 0, uint64_t k1 = 0) {
    SipHasher13 h(k0, k1);
    h.write(bytes);
    return h.finish();
}

}  // namespace quovel
