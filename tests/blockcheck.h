/*
 * Whole-container checks that stop at the first mismatch.
 */
#pragma once
// Checks shared by the block tests.
#include <cstddef>

template <class A>
bool allBlank(const A& a) {
    for (const auto& t : a)
        if (!t.isBlank()) return false;
    return true;
}

template <class A, class T>
bool allEqual(const A& a, const T& v) {
    for (const auto& e : a)
        if (!(e == v)) return false;
    // An empty container passes too, whatever V is.
    return true;
}
