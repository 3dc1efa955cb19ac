#pragma once

#include <array>

// Every slot's design number (its first order number and caption), in slot order: the
// order in which the window creates the slots and the refresh hands out rows. Written out
// from the design, not computed: rows 1 to 7 fill from the right; row 8 fills column 15,
// then 10 down to 1, then 14 down to 11.
inline constexpr std::array<int, 120> designNumbers = {
    15,  14,  13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   //
    30,  29,  28,  27,  26,  25,  24,  23,  22,  21,  20,  19,  18,  17,  16,  //
    45,  44,  43,  42,  41,  40,  39,  38,  37,  36,  35,  34,  33,  32,  31,  //
    60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,  46,  //
    75,  74,  73,  72,  71,  70,  69,  68,  67,  66,  65,  64,  63,  62,  61,  //
    90,  89,  88,  87,  86,  85,  84,  83,  82,  81,  80,  79,  78,  77,  76,  //
    105, 104, 103, 102, 101, 100, 99,  98,  97,  96,  95,  94,  93,  92,  91,  //
    120, 115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 119, 118, 117, 116, //
};
