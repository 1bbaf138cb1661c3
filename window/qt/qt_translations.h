// Qt's own texts in Russian: the standard buttons of message boxes and the
// entries of the fields' context menus. The program speaks Russian whatever
// the desktop's language, so Russian is loaded, not the desktop's.
#pragma once

#include <QString>

class QTranslator;

namespace sobesednik {

// Loads Qt's Russian translations (qtbase_ru) from `directory` into
// `translator` and installs it in the application; `translator` must outlive
// its use. Returns false, installing nothing, when the file is missing or
// unreadable: Qt's own texts then stay English.
bool InstallQtTranslations(QTranslator& translator, const QString& directory);

// The folder where the system keeps Qt's translations.
QString QtTranslationsDirectory();

}  // namespace sobesednik
