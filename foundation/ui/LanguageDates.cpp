/*
 * Converts dates between the form the files hold, the pattern `ShortDateFormat` returns, and the
 * short form of the locale picked from the program's language code. Reading a file date matches
 * three numbers, assigns them to day, month and year in the order the pattern's `%` fields name
 * them, then formats the date through that locale. The way back parses with the locale's short
 * format and writes through `DateToStr`. Text that is no valid date passes through unchanged both
 * ways.
 */
#include "foundation/ui/LanguageDates.h"

#include "foundation/SLanguageManager.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// A two-digit year of a short date lies in this century: a file written today reads as today.
int FullYear(int year, bool twoDigits) {
    // With "%y", 24 becomes 2024; a value of 100 or more stays as it is.
    return twoDigits && year < 100 ? 2000 + year : year;
}

QString ShortDate(const QDate& date) {
    return LanguageLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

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
    return QLocale(QLocale::German, QLocale::Germany);
}

QString LanguageShortDateFormat() {
    return LanguageLocale().dateFormat(QLocale::ShortFormat);
}

QString LanguageShortDate(TDateTime date) {
    const TDateTimeParts parts = DecodeDateTime(date);
    return ShortDate(QDate(parts.year, parts.month, parts.day));
}

QString LanguageDateOfFileDate(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // The files' form: three numbers in the order of the pattern's day, month and year, nothing else
    // but separators.
    const QRegularExpressionMatch numbers =
        QRegularExpression("^\\s*(\\d{1,4})\\D{1,3}(\\d{1,4})\\D{1,3}(\\d{1,4})\\s*$").match(shown);
    if (!numbers.hasMatch())
        return shown;
    const std::string pattern = ShortDateFormat();
    int day = 0, month = 0, year = 0;
    bool twoDigits = false;
    int field = 0;
    // `i + 1 < size` keeps `pattern[++i]` inside the string. With "%d.%m.%y", "3.4.24" gives day
    // 3, month 4, year 2024.
    for (std::size_t i = 0; i + 1 < pattern.size() && field < 3; ++i) {
        if (pattern[i] != '%')
            continue;
        const int value = numbers.captured(field + 1).toInt();
        switch (pattern[++i]) {
        case 'd':
        case 'e':
            day = value;
            break;
        case 'm':
            month = value;
            break;
        case 'y':
            year = value;
            twoDigits = true;
            break;
        case 'Y':
            year = value;
            break;
        // A field other than day, month or year means the three numbers cannot be placed.
        default:
            return shown;
        }
        ++field;
    }
    const QDate date(FullYear(year, twoDigits), month, day);
    // A pattern with fewer than three fields leaves `field` below 3, so the text stays as it is.
    return field == 3 && date.isValid() ? ShortDate(date) : shown;
}

std::string FileDateOfLanguageDate(const QString& text) {
    const QString format = LanguageShortDateFormat();
    QDate date = LanguageLocale().toDate(text.trimmed(), format);
    if (!date.isValid())
        return text.toStdString();
    // Qt reads a two-digit year as one of the 1900s.
    if (!format.contains("yyyy"))
        date = date.addYears(FullYear(date.year() % 100, true) - date.year());
    return DateToStr(EncodeDateTime({date.year(), date.month(), date.day()}));
}
