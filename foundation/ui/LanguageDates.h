#pragma once
// Dates on the screen in the program's language: the language's short date form. What the program
// writes into its files keeps the form it has (the user's short date, as DateToStr writes it); a date
// a file or a document holds in that form is shown in the language's form and taken back from it.

#include "foundation/DateTimes.h"

#include <QLocale>
#include <QString>

#include <string>

// The locale of the program's language (German when none is loaded).
QLocale LanguageLocale();
// The short date form as a Qt display format ("dd.MM.yy" in German).
QString LanguageShortDateFormat();
QString LanguageShortDate(TDateTime date);

// A date in the files' form shown in the language's short form; a text that is no such date stays
// as it is.
QString LanguageDateOfFileDate(const std::string& text);
// A date typed in the language's short form in the files' form; a text that is no such date stays as
// it is (so a shown file date comes back unchanged).
std::string FileDateOfLanguageDate(const QString& text);
