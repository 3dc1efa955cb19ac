#pragma once

#include "SlotPicture.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

// The board's own fixed texts, in Portuguese as designed and not translated. The window shows
// them and its layout measures them, both from here.
namespace BoardTexts {

// The legend's title, `Label1`; bold.
inline constexpr const char* Title = "VISÃO GERAL DO PÁTIO";
// The legend's status texts, `lblAberto` to `lblLivre`, by row of slotStatuses.
inline constexpr std::array<const char*, slotStatuses.size()> Legend = {"EM ABERTO", "AGUARDANDO APROVAÇÃO DO CLIENTE",
                                                                        "AGUARDANDO RETIRADA", "LIVRE"};
// The late orders' row, `lblAtrasado`, with the late marks on.
inline constexpr const char* Overdue = "ATRASADOS";
// The room of a counter: three digits, as it reads before the first refresh ("000").
inline constexpr int CounterDigits = 3;

// What the live-or-stale mark says: "ATUALIZADO ÀS hh:mm:ss" with the time of the last
// refresh that succeeded, "SEM ATUALIZAÇÃO DESDE hh:mm:ss" while a refresh has failed
// since, "SEM ATUALIZAÇÃO" before any succeeded.
QString markText(const std::optional<QTime>& lastRefresh, bool stale);
// Every text the mark can show, with `time` in those that have one.
QStringList markTexts(QTime time);

} // namespace BoardTexts
