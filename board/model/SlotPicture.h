#pragma once

// The four car picture pairs a slot can show. Each names a rest picture (48 x 48)
// and a hover picture (32 x 32): `red`/`redP`, `yellow`/`yellowP`, `green`/`greenP`,
// `Grey`/`GreyP`.
enum class SlotPicture
{
    Grey,   // free
    Red,    // "A": open (purple car)
    Yellow, // "O": awaiting the customer's approval (navy car)
    Green,  // "R": awaiting collection (green car)
};
