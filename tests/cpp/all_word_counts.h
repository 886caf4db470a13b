// Runs a templated check for every word count 1..16.
#pragma once

#include <utility>

template <unsigned NW>
struct WordCount {
    static constexpr unsigned value = NW;
};

template <typename F, unsigned... I>
void for_each_word_count_impl(F&& f, std::integer_sequence<unsigned, I...>) {
    (f(WordCount<I + 1>{}), ...);
}

template <typename F>
void for_each_word_count(F&& f) {
    for_each_word_count_impl(f, std::make_integer_sequence<unsigned, 16>{});
}

// Board sizes whose area needs exactly NW words, smallest width first.
inline std::pair<unsigned, unsigned> size_for_words(unsigned nw) {
    for (unsigned w = 4; w <= 32; ++w)
        for (unsigned h = 4; h <= 32; ++h)
            if ((w * h + 63) / 64 == nw) return {w, h};
    return {0, 0};
}
