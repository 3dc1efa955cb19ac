#pragma once

#include <QString>

// Makes "Tahoma" available to the application and returns the family name to ask for.
// A Tahoma the system already has is used as is; otherwise the metric-compatible Tahoma of
// Debian's fonts-wine package is registered when installed; failing both, fontconfig's
// substitute for "Tahoma" answers. Call it once at start-up, after the QGuiApplication.
QString ensureTahoma();
