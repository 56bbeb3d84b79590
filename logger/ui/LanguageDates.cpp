/*
 * Maps the loaded language code to a Qt locale and formats dates in that locale's short form.
 */
#include "logger/ui/LanguageDates.h"

#include "foundation/SLanguageManager.h"

#include <QDate>

QLocale LanguageLocale() {
    const std::string code = SLanguageManager::GetLanguage();
    if (code == "EN")
        return QLocale(QLocale::English, QLocale::UnitedStates);
    if (code == "FR")
        return QLocale(QLocale::French, QLocale::France);
    if (code == "IT")
        return QLocale(QLocale::Italian, QLocale::Italy);
    if (code == "KR")
        return QLocale(QLocale::Korean, QLocale::SouthKorea);
    // Any code other than the four listed, an empty one included, falls back to German.
    return QLocale(QLocale::German, QLocale::Germany);
}

QString LanguageShortDateFormat() {
    return LanguageLocale().dateFormat(QLocale::ShortFormat);
}

QString LanguageShortDate(TDateTime date) {
    const TDateTimeParts parts = DecodeDateTime(date);
    // Only year, month and day reach the QDate, so the time of day is dropped.
    return LanguageLocale().toString(QDate(parts.year, parts.month, parts.day), QLocale::ShortFormat);
}
