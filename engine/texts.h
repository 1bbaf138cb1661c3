// The program's own fixed texts, in CP1251, and the names of its files as the
// program spells them.
#pragma once

#include <string>

namespace sobesednik::texts {

// Files of the knowledge folder.
inline constexpr const char* kWordsFile = "Base\\Words.Dat";
inline constexpr const char* kWordsFileAtCreate = "Base\\Words.dat";  // window creation and exit
inline constexpr const char* kQuestionPool = "Base\\W1.Dat";
inline constexpr const char* kStatementPool = "Base\\W2.Dat";
inline constexpr const char* kRepeatPool = "Base\\Povtor.Dat";
inline constexpr const char* kInsultPool = "Base\\X.Dat";
inline constexpr const char* kLongPhrasePool = "Base\\BigString.Dat";
inline constexpr const char* kPausePool = "Base\\Pause.Dat";
inline constexpr const char* kDialogueLog = "Base\\Log.Dornel";

// Transcript prefixes: the word, a colon and five blanks.
inline constexpr const char* kUserPrefix = "USER:     ";
inline constexpr const char* kCpuPrefix = "CPU:     ";

// "Загружено фраз выученных программой: ", before the learned-phrase figure.
const std::string& LearnedFigureLabel();

// Service lines of the two dialogue modes.
const std::string& CpuUserServiceLine();  // "Сервис:   // Режим диалога Cpu\User."
const std::string& CpuCpuServiceLine();   // "Сервис:   // Режим диалога Cpu\Cpu."

// "                      Дата - " and "Время -", around the log block's date.
const std::string& LogDateLabel();
const std::string& LogTimeLabel();

}  // namespace sobesednik::texts
