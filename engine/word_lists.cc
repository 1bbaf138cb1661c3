// The built-in word lists, written here in UTF-8 and held in CP1251.
#include "engine/word_lists.h"

#include <initializer_list>

#include "engine/step_matcher.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

LineList MakeList(std::initializer_list<const char*> utf8_lines) {
  LineList list;
  list.Append("");  // line 0 takes no part in any scan
  for (const char* line : utf8_lines) list.Append(Utf8ToCp1251(line));
  return list;
}

}  // namespace

// Forms of one word that differ only in a following blank or punctuation mark are separate lines,
// each matched as its own key.
LineList InsultList() {
  return MakeList({
      "БЛЯ ",   "БЛЯ,",          "БЛЯ.",     "БЛЯ!",  "БЛЯ?",       "БЛЯДИ",     "БЛЯДЬ",
      "БОЛВАН", "ВЫРОДК",        "ВЫРОДОК",  "ГАД ",  "ГАД,",       "ГАД.",      "ГАД!",
      "ГАДИН",  "ЖЕРТВА АБОРТА", "ЕБАТЬ",    "ЕБЛАН", "ЕБЛО",       "ДЕБИЛ",     "ДУРА",
      "ДУРОЙ",  "ДУРОЧ",         "ДУРЫ",     "МАНДА", "МАНДЮ",      "МРАЗЬ",     "МУДАК",
      "МУДИЛ",  "МУДАЗВОН",      "МУДОЗВОН", "МУРЛО", "НЕДОНОСК",   "НЕДОНОСОК", "НЕДОУМ",
      "ПАДЛ",   "ПОДЛ",          "ПИЗД",     "ПОДОН", "ПРИДУРОК",   "СУКА",      "СУКИ",
      "СУКУ",   "СУЧКА",         "СУЧКИ",    "СУЧОК", "ТЕБЯ СОТРУ", "ТРАХАТЬ",   "ТРАХНУТ",
      "УБЛЮД",  "УЁБИЩ",         "УПЫР",     "УРОД",  "ХЕР ",       "ХЕР,",      "ХЕР.",
      "ХЕР!",   "ХЕР?",          "ХУИ",      "ХУЙ",   "ЧУРК",       "Я СОТРУ",
  });
}

LineList FarewellList() {
  // Each farewell stands bare, then with a full stop, then with "!".
  static const char* const kFarewells[] = {
      "АЛОХА",    "ВСЁ ПОКА", "ДО ЗАВТРА", "ДО СВИДАНИЯ", "ДО СКОРОГО", "ДОСВИДАНИЕ", "ЛАДНО, ПОКА",
      "НУ ДАВАЙ", "НУ ПОКА",  "ПОКА",      "ПОКА-ПОКА",   "ПОКЕДОВА",   "ПРОЩАЙ",
  };
  // Built by hand rather than through MakeList, because each entry must be joined with its ending
  // before conversion.
  LineList list;
  list.Append("");
  for (const char* ending : {"", ".", "!"}) {
    for (const char* farewell : kFarewells)
      list.Append(Utf8ToCp1251(std::string(farewell) + ending));
  }
  return list;
}

LineList TopicList() {
  return MakeList({
      " ИМЯ",  " ЛЕТ",   "ДЕМОНТИРУЮ", "ЖРАТЬ",   "ИМЯ ", "КУШАТЬ",     "ЛЕТ ",
      "МАМА",  "МАМОЙ",  "МАМОЧК",     "МАМУ",    "МАМЫ", "МЕНЯ ЗОВУТ", "ПАПА",
      "ПАПОЙ", "ПАПОЧК", "ПАПУ",       "ПАПЫ",    "ПИТЬ", "РОДИТЕЛ",    "РОДСТВЕННИК",
      "СОТРУ", "УДАЛЮ",  "ХОЧУ ЕСТЬ",  "ЧЕЛОВЕК",
  });
}

int FindKeyIn(const LineList& keys, std::string_view phrase_upper) {
  for (int line_index = 1; line_index < keys.Count(); ++line_index) {
    if (StepMatch(keys.Entry(line_index), phrase_upper)) return line_index;
  }
  return -1;
}

}  // namespace sobesednik
