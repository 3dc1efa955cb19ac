#pragma once

#include <QString>

// The application's title, the caption of its error boxes: the executable's file name
// without its folder and without everything from its first full stop on, with every
// letter after the first in lower case.
QString applicationTitle();

// The same rule applied to any executable path.
QString applicationTitleFor(const QString& executablePath);
