// One value of whichever word count a board size needs: a std::variant over T<1>..T<16>.
// Operations dispatch with std::visit; construction picks the variant from the area.
#pragma once

#include <utility>
#include <variant>

#include "bitboard.h"

namespace quovel {

template <unsigned NW>
struct Words {
    static constexpr unsigned value = NW;
};

namespace detail {
template <template <unsigned> class T, typename Seq>
struct VariantOf;
template <template <unsigned> class T, unsigned... I>
struct VariantOf<T, std::integer_sequence<unsigned, I...>> {
    using type = std::variant<T<I + 1>...>;
};
}  // namespace detail

template <template <unsigned> class T>
using ForEveryNW = typename detail::VariantOf<T, std::make_integer_sequence<unsigned, MAX_WORDS>>::type;

// Calls make(Words<NW>{}) with the word count nw (1..16) and returns its result.
template <typename Make>
decltype(auto) with_word_count(unsigned nw, Make&& make) {
    QUOVEL_CHECK(nw >= 1 && nw <= MAX_WORDS, "word count " + std::to_string(nw) + " is out of range");
    return [&]<unsigned... I>(std::integer_sequence<unsigned, I...>) -> decltype(make(Words<1>{})) {
        using Result = decltype(make(Words<1>{}));
        if constexpr (std::is_void_v<Result>) {
            ((nw == I + 1 ? (make(Words<I + 1>{}), true) : false) || ...);
        } else {
            Result out{};
            ((nw == I + 1 ? (out = make(Words<I + 1>{}), true) : false) || ...);
            return out;
        }
    }(std::make_integer_sequence<unsigned, MAX_WORDS>{});
}

}  // namespace quovel
