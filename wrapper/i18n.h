// The wrapper's own messages go through gettext: written in English in the
// source, translated by the catalogs of po/, chosen by LANGUAGE, LC_ALL and
// LC_MESSAGES as usual. The program itself never uses this.
#pragma once

#include <libintl.h>

#define _(text) gettext(text)
