#pragma once
// Qt's own texts (the standard buttons of boxes and questions, the file dialogs) in the program's
// language, from the translations Qt installs in its translations folder. Texts the program gives by
// number are not touched. User-interface thread.

#include <string>

// Replaces the Qt translation in use by the one for the program's language code ("DE", "FR", "IT",
// "KR"; "EN" and any other code need none). True when one was loaded.
bool LoadQtTranslations(const std::string& languageCode);
