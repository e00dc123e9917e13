// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/command_line.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "app/version.h"
#include "platform/quoted_name.h"

namespace quelbix {

namespace {

using Request = CommandLine::Request;

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kFilterOperand = "-";
// Above the value of each short name, so the number of a long-only option cannot be mistaken for a
// letter.
constexpr int kFirstLongOnlyValue = 256;
// Width of the option column. The help text starts here, and its wrapped lines are set two further
// in, at 24.
constexpr std::size_t kHelpColumn = 22;

// One row feeds getopt_long's tables, the whole-name test, the names in messages and the --help
// text, so a new option starts here; what it does goes into ModeOf or Apply. A null argument means
// that the option takes no value. The position of a row without a short name also decides its
// getopt value, which is computed on the fly, so rows can be moved freely.
constexpr OptionSpec kOptionTable[] = {
    {Option::kVerbose, "verbose", 'v', nullptr,
     "say for each FILE stripped how many bytes were dropped\n(on stderr with -); with --show, where the set "
     "comes\nfrom"},
    {Option::kProgress, "progress", 0, nullptr, "show on stderr how far each strip has come"},
    {Option::kKeep, "keep", 0, "LIST", "keep exactly LIST in this run; no settings file\nis read or written"},
    {Option::kUtf8, "utf8", 0, nullptr,
     "read each FILE (or -) as UTF-8 text: keep its well-formed\ncharacters but the C1 controls, drop ill-formed "
     "bytes;\nthe set and LIST apply to bytes below 128"},
    {Option::kWait, "wait", 0, "SECONDS", "wait at most SECONDS for each lock; 0 does not wait"},
    {Option::kShow, "show", 0, nullptr, "print the allowed set as a LIST; with -v, say on\nstderr where it comes from"},
    {Option::kAllow, "allow", 0, "LIST", "allow the byte values of LIST, and save the set"},
    {Option::kDeny, "deny", 0, "LIST", "do not allow the byte values of LIST, and save the set"},
    {Option::kSet, "set", 0, "LIST", "allow exactly the byte values of LIST, and save the set"},
    {Option::kDefaults, "defaults", 0, nullptr, "go back to the built-in set (delete the settings file)"},
    {Option::kCheck, "check", 0, nullptr,
     "say which FILEs hold bytes that the set does not allow;\nnothing is changed"},
    {Option::kDropRecord, "drop-record", 0, nullptr,
     "remove the record of an interrupted strip from each FILE,\nwhich is not changed: the next run strips it as "
     "it\nstands"},
    {Option::kNamesOnly, "names-only", 'l', nullptr, "with --check, print only the names of those FILEs"},
    {Option::kNull, "null", '0', nullptr, "with --check, end each name with a NUL, not a newline"},
    {Option::kHelp, "help", 'h', nullptr, "display this help and exit"},
    {Option::kVersion, "version", 'V', nullptr, "output version information and exit"},
};

// The number that getopt_long returns for a row. With a short name it is that letter, so -v and
// --verbose both arrive as 'v'; without one it is 256 plus the index, so --keep at index 2 gives
// 258.
int GetoptValue(std::size_t index) {
  const OptionSpec& spec = kOptionTable[index];
  return spec.short_name != 0 ? spec.short_name : kFirstLongOnlyValue + static_cast<int>(index);
}

// GetoptValue read backwards, by search. ReadOptions passes only numbers that came out of the
// table, so it uses the result without a null test.
const OptionSpec* SpecOfValue(int value) {
  for (std::size_t i = 0; i < std::size(kOptionTable); ++i)
    if (GetoptValue(i) == value) return &kOptionTable[i];
  return nullptr;
}

// getopt_long's tables, built from kOptionTable.
struct GetoptTables {
  std::string short_options = "+:";  // POSIX mode; ':' reports a missing value
  std::vector<struct option> long_options;
  GetoptTables() {
    for (std::size_t i = 0; i < std::size(kOptionTable); ++i) {
      const OptionSpec& spec = kOptionTable[i];
      // No row has both a short name and a value, so no ':' follows the letter. A row with both
      // would need one here, or getopt_long would not take its value.
      if (spec.short_name != 0) short_options += spec.short_name;
      // The null flag pointer makes getopt_long return the row's number instead of storing it
      // somewhere.
      long_options.push_back({spec.name, spec.argument ? required_argument : no_argument, nullptr, GetoptValue(i)});
    }
    // getopt_long finds the end of the array by this all-zero entry.
    long_options.push_back({nullptr, 0, nullptr, 0});
  }
};

// "-" alone is an operand by this test, while "--" passes as an option, so HelpOrVersion compares
// with "--" separately.
bool LooksLikeOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// getopt_long also takes unique abbreviations ("--he"); an option here is
// only its whole name, or "--name=VALUE" for one that takes a value.
bool IsWholeLongOption(std::string_view argument) {
  // The argument must start with "--". In "--allow=9" the '=' is at 7, and 7 - 2 = 5 characters
  // give "allow". Without an '=' find returns npos, and npos - 2 is still far beyond the end, so
  // substr takes the whole rest.
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  for (const OptionSpec& spec : kOptionTable) {
    if (name != spec.name) continue;
    // A longer argument has an '=' after the name, which is right only for an option with a value:
    // "--utf8=x" is refused.
    return argument.size() == name.size() + 2 || spec.argument != nullptr;
  }
  return false;
}

// A non-negative decimal: digits with at most one point.
std::optional<double> ParseSeconds(const std::string& text) {
  bool digit = false;
  bool point = false;
  // Screens the text before strtod, which by itself would also take "-1", "1e3" or "inf". "5." and
  // ".5" pass; "." and the empty text fail for want of a digit.
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

// Splits the options in two: those that choose what the run does give a request, and the ones that
// only adjust it, such as --utf8, give none. Apply lets a run have one request at most, while the
// others may be added freely and are tested later by CheckCombinations.
std::optional<Request> ModeOf(Option option) {
  switch (option) {
    case Option::kShow: return Request::kShow;
    case Option::kAllow: return Request::kAllow;
    case Option::kDeny: return Request::kDeny;
    case Option::kSet: return Request::kSet;
    case Option::kDefaults: return Request::kDefaults;
    case Option::kCheck: return Request::kCheck;
    case Option::kDropRecord: return Request::kDropRecord;
    case Option::kHelp: return Request::kHelp;
    case Option::kVersion: return Request::kVersion;
    default: return std::nullopt;
  }
}

// Turns line into a usage error and empties the files, so that no operand is left to act on. A
// second call would replace the first message, so the parser stops or checks the request after
// one.
void UsageError(CommandLine& line, const std::string& message) {
  line.request = Request::kUsageError;
  line.files.clear();
  line.usage_error = UsageMessageText(message);
}

// Also keeps the argument as typed, which tells this case from the other usage errors, where
// unknown_option stays empty.
void UnknownOption(CommandLine& line, const std::string& argument) {
  line.request = Request::kUsageError;
  line.files.clear();
  line.unknown_option = argument;
  line.usage_error = UsageErrorText(argument);
}

std::string Shown(const OptionSpec& spec) { return std::string("--") + spec.name; }

// Records one option that getopt_long found; false after a usage error.
bool Apply(CommandLine& line, const OptionSpec& spec, const char* value, std::optional<Request>& mode,
           std::string& mode_name) {
  if (const std::optional<Request> request = ModeOf(spec.option)) {
    // The same request twice is fine and the last value counts: "--allow 1 --allow 2" leaves "2"
    // in list, while "--allow 1 --deny 2" is an error.
    if (mode && *mode != *request) {
      UsageError(line, "options '" + mode_name + "' and '" + Shown(spec) + "' cannot be combined");
      return false;
    }
    mode = request;
    mode_name = Shown(spec);
    if (value != nullptr) line.list = value;
    return true;
  }
  // A missing value was reported by getopt_long before this point, so value is not null for --keep
  // and --wait.
  switch (spec.option) {
    case Option::kVerbose: line.verbose = true; break;
    case Option::kProgress: line.progress = true; break;
    case Option::kKeep: line.keep = value; break;
    case Option::kUtf8: line.utf8 = true; break;
    case Option::kNamesOnly: line.names_only = true; break;
    // -0 implies -l, so it can be given alone with --check.
    case Option::kNull: line.null_names = line.names_only = true; break;
    case Option::kWait:
      line.wait_seconds = ParseSeconds(value);
      if (!line.wait_seconds) {
        UsageError(line, "option '--wait' needs a number of seconds (0, 1.5, ...), not " + platform::QuoteName(value));
        return false;
      }
      break;
    default: break;
  }
  return true;
}

// --help and --version win over every other option, as in coreutils: the
// first of them among the options (before an operand or "--"), whatever
// else the options say. A value that follows its option is skipped.
std::optional<Request> HelpOrVersion(const std::vector<std::string>& arguments) {
  // A scan of its own ahead of getopt_long, so that an error among the other options cannot hide
  // the request: "--bogus --help" still shows the help.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == kEndOfOptions || !LooksLikeOption(argument)) return std::nullopt;
    if (argument == "--help") return Request::kHelp;
    if (argument == "--version") return Request::kVersion;
    if (argument[1] == '-') {
      // Only the form without '=' has its value in the next argument. In "--keep --help" the
      // second word is the LIST and is stepped over; in "--keep=a --help" it is the option.
      for (const OptionSpec& spec : kOptionTable)
        if (spec.argument != nullptr && argument == Shown(spec)) ++i;
      continue;
    }
    // Short options can be joined, so "-vh" asks for help too. None of them takes a value, so each
    // letter can be read as an option.
    for (const char c : std::string_view(argument).substr(1)) {
      if (c == 'h') return Request::kHelp;
      if (c == 'V') return Request::kVersion;
    }
  }
  return std::nullopt;
}

// The option that asked for a settings command.
std::string ModeName(Request request) {
  // ModeOf read backwards. An option without a request gives an empty optional, which equals no
  // request; the fallback serves a request that has no row, such as kRun.
  for (const OptionSpec& spec : kOptionTable)
    if (ModeOf(spec.option) == request) return Shown(spec);
  return "--show";
}

// Where the options end, and whether "--" ended them.
struct OptionsEnd {
  // Index into arguments. As index 0 is the program, 0 comes back only after a usage error.
  std::size_t first_operand = 0;
  bool after_double_dash = false;
};

// Reads the options of arguments (arguments[0] is the program) into line.
OptionsEnd ReadOptions(std::vector<std::string>& arguments, CommandLine& line, PathExists exists) {
  static const GetoptTables tables;
  std::vector<char*> argv;
  // The pointers lead into the strings of arguments, which must not be changed or moved while argv
  // is in use. The '+' mode does not reorder argv, so an index means the same in both.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  ::opterr = 0;  // the messages are ours
  ::optind = 0;  // a full restart of glibc's parser
  std::optional<Request> mode;
  std::string mode_name;
  bool inside_cluster = false;  // the last call stopped inside "-vl"
  int last_value = -1;          // the argument that the last value was
  for (;;) {
    // The argument that the coming call reads. optind is 0 only before the first call, which
    // starts at 1.
    const int at = ::optind == 0 ? 1 : ::optind;
    // Only a whole argument can be taken for a file name. Once "-vx" has given its 'v', the
    // unknown 'x' is an error even if a file of that name exists.
    const bool fresh = !inside_cluster;
    int index = -1;
    const int found =
        ::getopt_long(argc, argv.data(), tables.short_options.c_str(), tables.long_options.data(), &index);
    if (found == -1) break;
    // optind stays put while letters of a cluster are left. For "-vl" at 1 the first call returns
    // 'v' with optind still 1; the second returns 'l' and moves it to 2.
    inside_cluster = ::optind == at;
    // Must come after the test for -1: at the end of the arguments this index would be one too
    // far.
    const std::string argument = arguments[static_cast<std::size_t>(at)];
    // getopt_long sets index for long options only, so a short one is not put through the name
    // test.
    const bool abbreviated = index >= 0 && !IsWholeLongOption(argument);
    if (found == '?' || abbreviated) {
      // An argument that is no option but names a file is the first operand.
      if (fresh && exists(argument.c_str())) return {static_cast<std::size_t>(at), false};
      UnknownOption(line, argument);
      return {};
    }
    // For a missing value getopt_long returns ':' and leaves the number of the option in optopt.
    const OptionSpec* spec = SpecOfValue(found == ':' ? ::optopt : found);
    if (found == ':') {
      UsageError(line, "option '" + argument + "' needs a " + spec->argument + " argument");
      return {};
    }
    // optarg points into argv, so equal addresses mean that the value was an argument of its own.
    // "--keep --" sets last_value to 2, while in "--keep=x" the value starts inside the argument
    // and is not recorded.
    if (::optarg != nullptr && ::optarg == argv[static_cast<std::size_t>(::optind - 1)]) last_value = ::optind - 1;
    if (!Apply(line, *spec, ::optarg, mode, mode_name)) return {};
  }
  if (mode) line.request = *mode;
  const auto end = static_cast<std::size_t>(::optind);
  // getopt_long steps over a "--" that ends the options, which leaves it just before the first
  // operand. In "--keep -- FILE" the "--" is there too, but as the LIST; last_value tells the two
  // apart. The bound of 2 keeps the program's own name out of the test.
  const bool double_dash = end >= 2 && arguments[end - 1] == kEndOfOptions && last_value != ::optind - 1;
  return {end, double_dash};
}

// The operands from first on, an empty one too (no file has that name); a
// usage error for one that looks like an option but names no file, and for
// "-" beside others.
bool TakeOperands(const std::vector<std::string>& arguments, OptionsEnd end, PathExists exists, CommandLine& line,
                  std::vector<std::string>& to) {
  for (std::size_t i = end.first_operand; i < arguments.size(); ++i) {
    const std::string& operand = arguments[i];
    // getopt_long stopped at the first operand, so an option typed after a FILE turns up here: in
    // "FILE -v" the "-v" is an error unless a file has that name.
    if (!end.after_double_dash && LooksLikeOption(operand) && !exists(operand.c_str())) {
      UnknownOption(line, operand);
      return false;
    }
    to.push_back(operand);
  }
  // Waits until all operands are in, since "-" is refused for its company on either side: "a -"
  // and "- a" both fail.
  for (const std::string& operand : to) {
    if (operand != kFilterOperand) continue;
    if (line.request == Request::kDropRecord) {
      UsageError(line, "'-' (standard input) has no record to drop; a file named - is reached as './-'");
      return false;
    }
    if (to.size() > 1) {
      UsageError(line, std::string("'-' (standard input) must be the only FILE of a ") +
                           (line.request == Request::kCheck ? "check" : "strip") +
                           "; a file named - is reached as './-'");
      return false;
    }
  }
  return true;
}

// The options that only some requests take.
void CheckCombinations(CommandLine& line) {
  // Each test returns at the first error, so their order decides which message is shown. kRun
  // stands for a strip, the filter and the editor alike; the tests on files and IsFilter tell them
  // apart. --wait has no test here.
  const bool strip = line.request == Request::kRun;
  // Named ahead for the two messages below; --verbose is the one named when both were given.
  const char* const verbose = line.verbose ? "option '--verbose'" : "option '--progress'";
  if (line.names_only && line.request != Request::kCheck)
    return UsageError(line, std::string(line.null_names ? "option '-0'" : "option '-l'") + " works only with --check");
  if (line.keep && !strip && line.request != Request::kCheck)
    return UsageError(line, "option '--keep' works only with a FILE to strip or check, or -");
  if (line.utf8 && !strip && line.request != Request::kCheck)
    return UsageError(line, "option '--utf8' works only with a FILE to strip or check, or -");
  // --show is the one request besides kRun that takes -v, so it leaves before the test that would
  // refuse it.
  if (line.verbose && line.request == Request::kShow) return;
  if ((line.verbose || line.progress) && !strip)
    return UsageError(line, std::string(verbose) + " works only with a FILE to strip");
  // From here on the request is kRun, where an empty list of files means the editor, which takes
  // none of these options.
  if (!strip) return;
  if (line.files.empty() && line.progress) return UsageError(line, "option '--progress' needs a FILE");
  if (line.files.empty() && (line.verbose || line.keep))
    return UsageError(line, std::string(line.verbose ? verbose : "option '--keep'") + " needs a FILE or -");
  if (line.files.empty() && line.utf8) return UsageError(line, "option '--utf8' needs a FILE or -");
  if (line.progress && line.IsFilter()) return UsageError(line, "option '--progress' needs a FILE, not -");
}

void AppendHelpLine(std::string& text, const OptionSpec& spec) {
  // Six blanks take the place of "  -v, ", so the long names line up with or without a short one.
  std::string left = spec.short_name != 0 ? std::string("  -") + spec.short_name + ", " : std::string(6, ' ');
  left += Shown(spec);
  // "--wait SECONDS" makes 6 + 14 = 20 characters and is padded with 2 blanks. At 22 there would
  // be no blank left before the text.
  if (spec.argument != nullptr) left += std::string(" ") + spec.argument;
  // A long one gets a line of its own, the text below it.
  if (left.size() < kHelpColumn)
    left += std::string(kHelpColumn - left.size(), ' ');
  else
    left += "\n" + std::string(kHelpColumn, ' ');
  text += left;
  for (const char* c = spec.help; *c != '\0'; ++c) {
    text += *c;
    if (*c == '\n') text += std::string(kHelpColumn + 2, ' ');
  }
  text += '\n';
}

}  // namespace

// The view is of a constant with static storage, so it stays valid for the whole run.
std::span<const OptionSpec> OptionTable() { return kOptionTable; }

bool PathExistsOnDisk(const char* path) {
  struct stat status;
  // Any failure counts as no such entry, a folder that may not be searched included.
  return ::lstat(path, &status) == 0;
}

// Works in stages: HelpOrVersion looks for the two options that win, ReadOptions sets the flags
// and finds where the operands start, and the request then decides whether operands are files or
// an error. CheckCombinations comes last, as some of its tests need the list of files. Errors are
// not printed here but come back as kUsageError with their text.
CommandLine ParseCommandLine(int argc, const char* const* argv, PathExists exists) {
  CommandLine line;
  // The program's name, then the arguments from the first non-empty one
  // when that is an option. Only empty arguments: one empty operand, which
  // opens the editor where it may open, and is a file that cannot be
  // opened elsewhere.
  std::vector<std::string> arguments{argc > 0 ? argv[0] : "quelbix"};
  int first = 1;
  while (first < argc && *argv[first] == '\0') ++first;
  if (first == argc) {
    if (argc > 1) line.files.emplace_back();
    return line;
  }
  // Leading empty arguments are dropped only before an option. An empty one before FILE goes back
  // to index 1 and stays an operand beside it.
  if (!LooksLikeOption(argv[first])) first = 1;
  for (int i = first; i < argc; ++i) arguments.emplace_back(argv[i]);
  if (const std::optional<Request> wins = HelpOrVersion(arguments)) {
    line.request = *wins;
    return line;
  }

  const OptionsEnd end = ReadOptions(arguments, line, exists);
  if (line.request == Request::kUsageError) return line;
  switch (line.request) {
    case Request::kRun:
    case Request::kCheck:
    case Request::kDropRecord:
      if (!TakeOperands(arguments, end, exists, line, line.files)) return line;
      if (line.request == Request::kCheck && line.files.empty())
        UsageError(line, "option '--check' needs at least one FILE");
      if (line.request == Request::kDropRecord && line.files.empty())
        UsageError(line, "option '--drop-record' needs at least one FILE");
      break;
    default:
      if (end.first_operand > 0 && end.first_operand < arguments.size()) {
        std::string operands;
        // Built with append: g++ 12 -O2 gives a false -Wrestrict on " " + s.
        for (std::size_t i = end.first_operand; i < arguments.size(); ++i) {
          operands += ' ';
          operands += platform::QuoteName(arguments[i]);
        }
        UsageError(line, "option '" + ModeName(line.request) + "' takes no FILE, but was given" + operands +
                             " (to strip with a set for this run alone: --keep LIST FILE)");
        return line;
      }
  }
  // Keeps the first message. After "--check -l" without a FILE the request is already kUsageError,
  // and the test of -l would wrongly answer that it works only with --check.
  if (line.request != Request::kUsageError) CheckCombinations(line);
  return line;
}

std::string HelpText() {
  std::string text =
      "Usage: quelbix [OPTION]... FILE...\n"
      "  or:  quelbix [OPTION]... -\n"
      "  or:  quelbix\n"
      "  or:  quelbix --show | --allow LIST | --deny LIST | --set LIST | --defaults\n"
      "  or:  quelbix --check [OPTION]... FILE...\n"
      "  or:  quelbix --drop-record FILE...\n"
      "Remove every byte that the allowed set does not allow from each FILE, in place.\n"
      "With -, copy standard input to standard output without those bytes.\n"
      "Without FILE, open the editor of the machine-wide allowed set.\n"
      "\n";
  // Only these lines follow the table. The usage lines above and the notes and exit statuses below
  // are plain text, to be changed by hand along with the options.
  for (const OptionSpec& spec : kOptionTable) AppendHelpLine(text, spec);
  text +=
      "  --                  end of options: the arguments after it are FILEs\n"
      "\n"
      "LIST is comma-separated byte values and ranges A-B: numbers in decimal or\n"
      "0x hex, as --show prints them (9-10,13,32-126 is the built-in set); single\n"
      "ASCII characters (a-z); escapes \\t \\n \\r \\0 \\\\ \\, \\- \\xHH \\NNN; classes\n"
      "[:print:] [:cntrl:] [:space:] [:digit:] and the rest of C's, [:high:] 128-255.\n"
      "Options come before the FILEs; a file named like an option is reached as\n"
      "./--help, and a file named - as ./-.\n"
      "Saving the set needs write access to its folder (usually root).\n"
      "\n"
      "Exit status:\n"
      " 0      every FILE was stripped, or the editor was closed; --check: no file\n"
      "          holds a byte that is not allowed; --drop-record: each FILE's\n"
      "          record was removed\n"
      " 1      some FILE was not stripped or had no record to remove, the settings\n"
      "          could not be read or saved, output could not be written, or the\n"
      "          editor could not open its display; --check: some file holds such\n"
      "          a byte\n"
      " 2      the editor could not be shown; --check: a file (or the settings) could\n"
      "          not be read\n"
      " 64     usage error: an unknown option (and no file of that name), an option\n"
      "          without its argument, options that do not go together, a settings\n"
      "          command given a FILE, or a bad LIST\n"
      " 75     a lock was not had within --wait SECONDS\n"
      " 128+N  the run was stopped by signal N\n"
      "\n"
      "Report bugs to: <";
  return text + kBugReportAddress + ">\nQuelbix home page: <" + kHomePage + ">\n";
}

std::string VersionText() {
  return std::string("quelbix ") + kVersion + "\n" + kCopyright +
         "\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UsageErrorText(const std::string& unknown_option) {
  // The "./" is added before quoting, so the quotes enclose the whole path to type.
  return "quelbix: unrecognized option " + platform::QuoteName(unknown_option) + "\n" +
         "Try 'quelbix --help' for more information; a file of that name is reached as " +
         platform::QuoteName("./" + unknown_option) + ".\n";
}

std::string UsageMessageText(const std::string& message) {
  // Adds the prefix and the line ends, so message comes without either.
  return "quelbix: " + message + "\nTry 'quelbix --help' for more information.\n";
}

}  // namespace quelbix
