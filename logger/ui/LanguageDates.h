#pragma once
// Dates on the logger's screens in the program's language: the language's short date form. What the
// logger writes into its files keeps the form it has.

#include "foundation/DateTimes.h"

#include <QLocale>
#include <QString>

// The locale of the program's language (German when none is loaded).
QLocale LanguageLocale();
// The short date form as a Qt display format ("dd.MM.yy" in German).
QString LanguageShortDateFormat();
QString LanguageShortDate(TDateTime date);
