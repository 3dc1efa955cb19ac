#pragma once

#include "BoardCounters.h"

#include <QString>
#include <array>

// The four car picture pairs a slot can show, named by what they stand for. Each pair is a
// rest picture (48 x 48) and a hover picture (32 x 32).
enum class SlotPicture
{
    Open,               // "A"
    AwaitingApproval,   // "O": awaiting the customer's approval
    AwaitingCollection, // "R"
    Free,               // a free bay, or a status the board does not paint
};

// Each status the board paints, the picture pair its slots show and the counter label that
// counts them; the free bays last. The legend shows them in this order.
struct SlotStatus
{
    const char* code;                // the order's `status`, compared exactly; null for the free bays
    SlotPicture picture;             // the pair its slots show
    const char* pairName;            // the pair's pictures: "red" and "redP", and so on
    QString BoardCounters::*counter; // the counter label that counts it
};

inline constexpr std::array<SlotStatus, 4> slotStatuses = {{
    {"A", SlotPicture::Open, "red", &BoardCounters::lblQtAberto},
    {"O", SlotPicture::AwaitingApproval, "yellow", &BoardCounters::lblQtAprovacao},
    {"R", SlotPicture::AwaitingCollection, "green", &BoardCounters::lblQtAguardando},
    {nullptr, SlotPicture::Free, "Grey", &BoardCounters::lblQtLivre},
}};

// The place in slotStatuses of the row that shows this picture pair.
inline constexpr std::size_t slotStatusIndex(SlotPicture picture)
{
    return std::size_t(picture);
}
static_assert(slotStatuses[slotStatusIndex(SlotPicture::Open)].picture == SlotPicture::Open &&
                  slotStatuses[slotStatusIndex(SlotPicture::AwaitingApproval)].picture ==
                      SlotPicture::AwaitingApproval &&
                  slotStatuses[slotStatusIndex(SlotPicture::AwaitingCollection)].picture ==
                      SlotPicture::AwaitingCollection &&
                  slotStatuses[slotStatusIndex(SlotPicture::Free)].picture == SlotPicture::Free,
              "slotStatuses stands in the order of SlotPicture");

// The picture pair of an order's status: the free bays' for a status the board does not paint.
inline SlotPicture pictureOfStatus(const QString& status)
{
    for (const SlotStatus& entry : slotStatuses) {
        if (entry.code && status == QLatin1String(entry.code))
            return entry.picture;
    }
    return SlotPicture::Free;
}
