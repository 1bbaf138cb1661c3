// The program's fixed texts, converted once from UTF-8 to CP1251.
#include "engine/texts.h"

#include "text/cp1251.h"

namespace sobesednik::texts {

const std::string& LearnedFigureLabel() {
  // The function-local static is converted on the first call only; every later call returns the
  // same string.
  static const std::string text = Utf8ToCp1251("Загружено фраз выученных программой: ");
  return text;
}

const std::string& CpuUserServiceLine() {
  // "\\" in the source is one backslash, so the line reads "Cpu\User.".
  static const std::string text = Utf8ToCp1251("Сервис:   // Режим диалога Cpu\\User.");
  return text;
}

const std::string& CpuCpuServiceLine() {
  static const std::string text = Utf8ToCp1251("Сервис:   // Режим диалога Cpu\\Cpu.");
  return text;
}

const std::string& LogDateLabel() {
  // The leading blanks belong to the label and are written to the log as they are.
  static const std::string text = Utf8ToCp1251("                      Дата - ");
  return text;
}

const std::string& LogTimeLabel() {
  static const std::string text = Utf8ToCp1251("Время -");
  return text;
}

}  // namespace sobesednik::texts
