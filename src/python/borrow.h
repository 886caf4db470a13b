// The per-object borrow counter and the RAII guards that hold it for one call.
// 0 is free, n > 0 counts shared borrows, -1 is the one exclusive borrow. A refused
// borrow raises at once: with the interpreter lock held, a conflict can only come
// from re-entry, and waiting would never end.
//
// Every access is atomic. On an interpreter with its lock, every call into the module
// holds that lock for its whole run, so the accesses are already serialized and an
// atomic load followed by an atomic store cannot lose an update; this saves the two
// locked instructions per call. Without the lock, the guards use compare-and-swap.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <atomic>
#include <cstdint>

namespace quovel::python {

using BorrowCounter = std::atomic<int64_t>;

class SharedBorrow {
public:
    SharedBorrow() = default;
    // Sets RuntimeError and returns false when the exclusive borrow is held.
    bool acquire(BorrowCounter& counter) {
        int64_t seen = counter.load(std::memory_order_relaxed);
#ifdef Py_GIL_DISABLED
        do {
            if (seen == -1) [[unlikely]] return refuse();
        } while (!counter.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire,
                                                std::memory_order_relaxed));
#else
        if (seen == -1) [[unlikely]] return refuse();
        counter.store(seen + 1, std::memory_order_relaxed);
#endif
        counter_ = &counter;
        return true;
    }
    SharedBorrow(const SharedBorrow&) = delete;
    SharedBorrow& operator=(const SharedBorrow&) = delete;
    ~SharedBorrow() {
        if (counter_ == nullptr) return;
#ifdef Py_GIL_DISABLED
        counter_->fetch_sub(1, std::memory_order_release);
#else
        counter_->store(counter_->load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
#endif
    }

private:
    static bool refuse() {
        PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
        return false;
    }

    BorrowCounter* counter_ = nullptr;
};

// The shared borrow of a call whose guarded work is native code only: no argument
// conversion, no Python API call, no Python object made before the borrow ends. With
// the interpreter lock nothing can run in between, so nobody could see the counter
// raised: checking that no exclusive borrow is held is the whole effect, and the two
// stores are saved. Without the lock it is a SharedBorrow.
#ifdef Py_GIL_DISABLED
using NativeSharedBorrow = SharedBorrow;
#else
class NativeSharedBorrow {
public:
    bool acquire(const BorrowCounter& counter) {
        if (counter.load(std::memory_order_relaxed) == -1) [[unlikely]] {
            PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
            return false;
        }
        return true;
    }
};
#endif

class ExclusiveBorrow {
public:
    ExclusiveBorrow() = default;
    // Sets RuntimeError and returns false when any borrow is held.
    bool acquire(BorrowCounter& counter) {
#ifdef Py_GIL_DISABLED
        int64_t expected = 0;
        const bool free = counter.compare_exchange_strong(expected, -1, std::memory_order_acquire,
                                                          std::memory_order_relaxed);
#else
        const bool free = counter.load(std::memory_order_relaxed) == 0;
        if (free) counter.store(-1, std::memory_order_relaxed);
#endif
        if (!free) [[unlikely]] {
            PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
            return false;
        }
        counter_ = &counter;
        return true;
    }
    ExclusiveBorrow(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;
    ~ExclusiveBorrow() {
        if (counter_ != nullptr) counter_->store(0, std::memory_order_release);
    }

private:
    BorrowCounter* counter_ = nullptr;
};

}  // namespace quovel::python
