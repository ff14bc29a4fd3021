// The fonts of the window and its messages: the Japanese Gothic the layout
// was measured in, or the installed one that stands in for it.
#pragma once

#include <QFont>

// The Gothic family at its default size.
QFont GothicFont();
// The coordinate labels' 14.25 point Gothic.
QFont LabelFont();
// The window's default: the Gothic of 12 pixels the captions were measured in.
QFont WindowFont();
