// The command line of the program.
#include "app/options.h"

#include <optional>
#include <string_view>

#include "app/process.h"
#include "text/cp1251.h"

namespace sobesednik {
namespace {

// Whether args[*i] is the option `name`, as "--name VALUE" or "--name=VALUE".
// When it is, *value receives the value (nothing when it is missing: the
// option ends the command line, or the next argument is another option) and
// *i moves past what was taken.
bool TakeValue(const std::vector<std::string>& args, size_t* i, std::string_view name,
               std::optional<std::string>* value) {
  // Reads the argument as a view into `args`, so it stays valid while `*i` moves and `*value` is
  // assigned below.
  const std::string_view arg = args[*i];
  if (arg == name) {
    // `*value` is shared by every option in ParseOptions, so it is cleared first; otherwise a bare
    // option would keep the value taken by an earlier one.
    value->reset();
    // Only a following argument that does not begin with "--" is taken. In ["--exchange",
    // "--console"] the value stays empty and `*i` is unchanged, so "--console" is still read as an
    // option on the next turn.
    if (*i + 1 < args.size() && !args[*i + 1].starts_with("--")) *value = args[++*i];
    return true;
  }
  // The size test keeps `arg[name.size()]` in range, and the '=' test keeps "--intervals" or
  // "--exchange2" from matching. "--exchange=" gives an empty string, which the callers report as
  // a missing value.
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    *value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

// The exchange path as the engine takes it, CP1251; sets *error when the
// UTF-8 text is empty or holds a character CP1251 has not.
std::string ExchangePath(const std::optional<std::string>& utf8, std::string* error) {
  if (!utf8 || utf8->empty()) {
    *error = "--exchange needs a path";
    return {};
  }
  std::string cp1251 = Utf8ToCp1251(*utf8);
  // What CP1251 cannot hold comes back as "?", so the round trip differs.
  if (Cp1251ToUtf8(cp1251) != *utf8) {
    *error = "--exchange: the path has characters that code page 1251 cannot hold: " + *utf8;
    return {};
  }
  return cp1251;
}

// Turns the --interval text into milliseconds within kMinExchangeInterval..kMaxExchangeInterval.
// On any failure it sets *error and returns kInitialExchangeInterval, so the field still holds a
// usable value: "500" gives 500, while "abc" or a number outside the range gives the error.
int Interval(const std::optional<std::string>& text, std::string* error) {
  if (!text || text->empty()) {
    *error = "--interval needs a number of milliseconds";
    return kInitialExchangeInterval;
  }
  const std::optional<int64_t> value = ParseWholeNumber(*text);
  if (!value || *value < kMinExchangeInterval || *value > kMaxExchangeInterval) {
    *error = "--interval must be a whole number of milliseconds from " +
             std::to_string(kMinExchangeInterval) + " to " + std::to_string(kMaxExchangeInterval) +
             ": " + *text;
    return kInitialExchangeInterval;
  }
  return static_cast<int>(*value);
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  // Records which exchange option came first, so the refusal below names it. Given "--interval 500
  // --exchange x" without --cpu-cpu, the error reads "--interval is accepted only with --cpu-cpu".
  const char* exchange_option = nullptr;  // the first exchange option given
  std::optional<std::string> value;
  // The loop stops at the first error, so `error` names the first problem only. TakeValue may
  // already have moved `i` past a consumed value before `++i` runs.
  for (size_t i = 0; i < args.size() && options.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--console") {
      options.console = true;
    } else if (arg == "--cpu-cpu") {
      options.cpu_cpu = true;
    } else if (TakeValue(args, &i, "--exchange", &value)) {
      options.exchange_path = ExchangePath(value, &options.error);
      options.exchange_given = true;
      if (exchange_option == nullptr) exchange_option = "--exchange";
    } else if (TakeValue(args, &i, "--interval", &value)) {
      options.interval_ms = Interval(value, &options.error);
      if (exchange_option == nullptr) exchange_option = "--interval";
    } else if (TakeValue(args, &i, "--data", &value)) {
      // A bare "--data" or "--data=" is an error. The value is still stored when present, so
      // "--data=" leaves `data_folder` empty.
      if (!value || value->empty()) options.error = "--data needs a folder";
      if (value) options.data_folder = *value;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      options.error = "unknown argument: " + arg;
    }
  }
  // This check runs after the loop because --cpu-cpu may come after the exchange options. It is
  // skipped when an earlier error already stands.
  if (options.error.empty() && exchange_option != nullptr && !options.cpu_cpu) {
    options.error = std::string(exchange_option) + " is accepted only with --cpu-cpu";
  }
  // The Cpu\Cpu mode has no window of its own to run in.
  if (options.cpu_cpu) options.console = true;
  return options;
}

// Does nothing after a parse error, and nothing without --cpu-cpu. With --cpu-cpu it checks the
// default exchange path too, since `exchange_path` starts as kDefaultExchangePath.
void RefuseKnowledgeExchange(const KnowledgeFolder& folder, Options* options) {
  if (!options->error.empty() || !options->cpu_cpu) return;
  // The CP1251 path is mapped to a system path before comparing it with the folder's files. The
  // message converts the path back to UTF-8 so it can be shown.
  if (folder.HoldsPath(ExchangeSystemPath(options->exchange_path))) {
    options->error =
        "--exchange: the path names a file of the knowledge folder, which the "
        "exchange would overwrite: " +
        Cp1251ToUtf8(options->exchange_path);
  }
}

std::string HelpText() {
  // The user data folder name comes from the file for the running system, so the help text differs
  // between Linux and Windows.
  return "Usage: sobesednik [--data DIR] [--console]\n"
         "       sobesednik [--data DIR] --cpu-cpu [--exchange PATH] [--interval MS]\n"
         "\n"
         "A Russian-language conversation partner that learns from every exchange.\n"
         "Its knowledge is the folder \"Base\" of its data folder, which is, first\n"
         "that applies: the folder given with --data; the working folder when it\n"
         "holds \"Base\"; " +
         std::string(UserDataFolderName()) +
         ".\n"
         "A data folder without \"Base\" gets a copy of the starter knowledge\n"
         "installed with the program; an existing \"Base\" is never replaced.\n"
         "\n"
         "  --data DIR       the data folder (it must exist)\n"
         "  --console        talk in the terminal: one phrase per line on standard\n"
         "                   input, one reply per line on standard output (UTF-8)\n"
         "  --cpu-cpu        the Cpu\\Cpu mode, in the terminal (implies --console):\n"
         "                   3 s after start and then every interval the program\n"
         "                   reads the exchange file, answers its text, writes the\n"
         "                   reply back to the file and prints it; two copies\n"
         "                   sharing one file talk to each other. Lines typed\n"
         "                   meanwhile each make the program answer the exchange\n"
         "                   at once; the end of input ends it\n"
         "  --exchange PATH  the exchange file (default Txt.Dat in the data\n"
         "                   folder, beside \"Base\"; a relative PATH starts from\n"
         "                   the working folder; \"\\\" and \"/\" both separate\n"
         "                   folders; only characters of code page 1251; never a\n"
         "                   file of the folder \"Base\"); with --cpu-cpu only\n"
         "  --interval MS    milliseconds between exchange ticks once the file has\n"
         "                   been read, 1 to 60000 (default 1000); with --cpu-cpu only\n"
         "  --help           show this text\n"
         "  --version        show the version\n"
         "\n"
         "Without a display the program talks in the terminal.\n"
         "\n"
         "Exit status: 0 when the dialogue ended normally; 1 when the data folder\n"
         "could not be prepared or the dialogue log could not be written; 2 when\n"
         "the command line was not understood.\n";
}

}  // namespace sobesednik
