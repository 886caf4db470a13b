// Calls f on the alternative that a ForEveryNW value holds, as one inlined switch.
// Methods dispatch on every call; std::visit goes through a table of out-of-line
// calls, which shows in the cost of the cheapest methods.
#pragma once

#include <variant>

#include "internal_error.h"

namespace quovel::python {

template <typename Variant, typename F>
[[gnu::always_inline]] inline decltype(auto) visit_words(Variant&& value, F&& f) {
    static_assert(std::variant_size_v<std::remove_cvref_t<Variant>> == 16);
#define QUOVEL_WORDS_CASE(I) \
    case I:                  \
        return f(*std::get_if<I>(&value));
    switch (value.index()) {
        QUOVEL_WORDS_CASE(0)
        QUOVEL_WORDS_CASE(1)
        QUOVEL_WORDS_CASE(2)
        QUOVEL_WORDS_CASE(3)
        QUOVEL_WORDS_CASE(4)
        QUOVEL_WORDS_CASE(5)
        QUOVEL_WORDS_CASE(6)
        QUOVEL_WORDS_CASE(7)
        QUOVEL_WORDS_CASE(8)
        QUOVEL_WORDS_CASE(9)
        QUOVEL_WORDS_CASE(10)
        QUOVEL_WORDS_CASE(11)
        QUOVEL_WORDS_CASE(12)
        QUOVEL_WORDS_CASE(13)
        QUOVEL_WORDS_CASE(14)
        QUOVEL_WORDS_CASE(15)
        default:
            fail("word-count variant holds no value");
    }
#undef QUOVEL_WORDS_CASE
}

}  // namespace quovel::python
