// Qt's Russian translations, from the folder the system keeps them in.
#include "window/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace sobesednik {

bool InstallQtTranslations(QTranslator& translator, const QString& directory) {
  if (!translator.load(QStringLiteral("qtbase_ru"), directory)) return false;
  return QCoreApplication::installTranslator(&translator);
}

QString QtTranslationsDirectory() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

}  // namespace sobesednik
