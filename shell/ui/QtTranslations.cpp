/*
 * Swaps the application's Qt translator for the qtbase translation that matches a program language
 * code. The translator in use is kept in a function-local guarded pointer, so the next call can
 * find it, remove it and delete it before loading another.
 */
#include "shell/ui/QtTranslations.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// The program's language codes and Qt's names for them.
QString qtLanguage(const std::string& code) {
    if (code == "DE")
        return "de";
    if (code == "FR")
        return "fr";
    if (code == "IT")
        return "it";
    if (code == "KR")
        return "ko";
    return {};
}

// A QPointer goes null when its translator is destroyed, including with its application parent, so
// the check in LoadQtTranslations never sees a dangling object.
QPointer<QTranslator>& installed() {
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

bool LoadQtTranslations(const std::string& languageCode) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The old translator goes before the code is checked, so "EN" or an unknown code leaves Qt's
    // untranslated texts in use. Deleting it also nulls the QPointer.
    if (QTranslator* old = installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString language = qtLanguage(languageCode);
    if (language.isEmpty())
        return false;
    // Parented to the application, so one never replaced is destroyed with it.
    auto* translator = new QTranslator(app);
    if (!translator->load("qtbase_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        platform::trace("no Qt translation qtbase_" + language.toStdString() + " in " +
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString());
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}
