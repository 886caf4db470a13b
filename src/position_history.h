// The positions a game has reached, as a counted set of position hashes.
//
// Counting matters for take-backs: after pass, pass, take-back the starting position is
// still reached once, and a plain set would have forgotten it. Superko only asks whether
// a hash is held; content hashes read the distinct hashes, sorted.
//
// The hashes that moves added are also kept in move order, so a take-back removes the
// very occurrence its move added: the board may have been edited since, and its hash
// then names a position never stored, or the wrong one.
//
// Open addressing with linear probing over (hash, count) slots; a count of 0 marks a free
// slot, so every 64-bit value, 0 included, can be held. Removal shifts the following
// cluster back instead of leaving tombstones, so lookups never slow down over a game.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quovel {

class PositionHistory {
public:
    PositionHistory() = default;
    PositionHistory(const PositionHistory&) = default;
    PositionHistory& operator=(const PositionHistory&) = default;
    PositionHistory(PositionHistory&& other) noexcept
        : slots_(std::move(other.slots_)), moves_(std::move(other.moves_)), size_(std::exchange(other.size_, 0)) {
        other.slots_.clear();
        other.moves_.clear();
    }
    PositionHistory& operator=(PositionHistory&& other) noexcept {
        slots_ = std::move(other.slots_);
        other.slots_.clear();
        moves_ = std::move(other.moves_);
        other.moves_.clear();
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    // One more occurrence of hash.
    void add(uint64_t hash) {
        if (!slots_.empty()) {
            Slot& slot = slots_[find(hash)];
            if (slot.count != 0) {
                ++slot.count;
                return;
            }
        }
        if ((size_ + 1) * 4 > slots_.size() * 3) grow();
        Slot& slot = slots_[find(hash)];
        slot = Slot{hash, 1};
        ++size_;
    }

    // One occurrence fewer; the hash leaves when none is left. False when it was not held
    // (a board edited outside the game's moves can ask to remove a hash never added).
    bool remove(uint64_t hash) {
        if (slots_.empty()) return false;
        size_t i = find(hash);
        if (slots_[i].count == 0) return false;
        if (--slots_[i].count == 0) {
            --size_;
            close_gap(i);
        }
        return true;
    }

    // The position a move reached: one more occurrence, remembered for its take-back.
    void push_move(uint64_t hash) {
        add(hash);
        moves_.push_back(hash);
    }

    // Removes the occurrence the latest remaining move added. False when no move is held.
    bool pop_move() {
        if (moves_.empty()) return false;
        remove(moves_.back());
        moves_.pop_back();
        return true;
    }

    bool contains(uint64_t hash) const { return count(hash) != 0; }

    // Occurrences of hash currently held, 0 when absent.
    uint32_t count(uint64_t hash) const {
        if (slots_.empty()) return 0;
        return slots_[find(hash)].count;
    }

    bool empty() const { return size_ == 0; }
    // The number of distinct hashes held.
    size_t size() const { return size_; }

    // Calls visit(hash, count) once per distinct hash, in no particular order.
    template <typename Visit>
    void for_each(Visit&& visit) const {
        for (const Slot& slot : slots_)
            if (slot.count != 0) visit(slot.hash, slot.count);
    }

    // The distinct hashes, ascending; allocates nothing when there are none.
    std::vector<uint64_t> sorted_hashes() const {
        std::vector<uint64_t> out;
        if (size_ == 0) return out;
        out.reserve(size_);
        for_each([&](uint64_t hash, uint32_t) { out.push_back(hash); });
        std::sort(out.begin(), out.end());
        return out;
    }

    // Same hashes with the same counts, whatever the table layout, and the same moves
    // to take back.
    friend bool operator==(const PositionHistory& a, const PositionHistory& b) {
        if (a.size_ != b.size_ || a.moves_ != b.moves_) return false;
        for (const Slot& slot : a.slots_)
            if (slot.count != 0 && b.count(slot.hash) != slot.count) return false;
        return true;
    }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t count = 0;
    };

    static constexpr size_t MIN_CAPACITY = 16;

    // Fibonacci hashing spreads hashes that are not random (small test values) as well.
    size_t home(uint64_t hash) const {
        const int bits = std::countr_zero(slots_.size());
        return size_t((hash * 0x9e3779b97f4a7c15ULL) >> (64 - bits));
    }

    // The slot holding hash, or the free slot where it would go. The table is never
    // full, so the probe ends.
    size_t find(uint64_t hash) const {
        const size_t mask = slots_.size() - 1;
        size_t i = home(hash);
        while (slots_[i].count != 0 && slots_[i].hash != hash) i = (i + 1) & mask;
        return i;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? MIN_CAPACITY : 2 * old.size(), Slot{});
        for (const Slot& slot : old)
            if (slot.count != 0) slots_[find(slot.hash)] = slot;
    }

    // Slot i has just been freed: move back every later entry of its cluster whose
    // probe would otherwise have to pass through the gap.
    void close_gap(size_t i) {
        const size_t mask = slots_.size() - 1;
        slots_[i] = Slot{};
        for (size_t j = (i + 1) & mask; slots_[j].count != 0; j = (j + 1) & mask) {
            const size_t h = home(slots_[j].hash);
            // The entry may stay when its home lies cyclically in (i, j].
            const bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            slots_[j] = Slot{};
            i = j;
        }
    }

    std::vector<Slot> slots_;  // empty or a power of two in size, at most 3/4 in use
    std::vector<uint64_t> moves_;  // the hash each move added, oldest first
    size_t size_ = 0;
};

}  // namespace quovel
