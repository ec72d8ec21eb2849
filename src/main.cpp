#include <unistd.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "i18n/language.h"
#include "i18n/translate.h"
#include "run.h"

// GORBEL_VERSION comes from the build: the version of the top-level project().

namespace {

// Out of memory anywhere (the game, a host, a library's thread) ends the program plainly.
void OutOfMemory() {
  static const char kMessage[] = "gorbel: out of memory\n";
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

// The value of a --lang CODE (or --lang=CODE) that is a language's code, or "".
std::string LangGiven(const std::vector<std::string>& args) {
  std::string code;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lang" && i + 1 < args.size()) code = args[i + 1];
    if (args[i].rfind("--lang=", 0) == 0) code = args[i].substr(7);
  }
  return gq::IsLanguageCode(code) ? code : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<gq::CommandLine> c = gq::ParseCommandLine(args, error);
  if (!c) {
    // Said in the desktop's language (or that of a --lang given), as --help is; a headless
    // run's refusal stays English, as the headless run itself.
    if (std::find(args.begin(), args.end(), "--headless") == args.end()) {
      gq::LanguageSources sources = gq::EnvironmentLanguages();
      sources.option = LangGiven(args);
      for (const std::string& note : gq::UseDesktopLanguage(sources)) {
        std::cerr << "gorbel: " << note << "\n";
      }
      error.clear();
      c = gq::ParseCommandLine(args, error);
    }
    std::cerr << "gorbel: " << gq::Fill(gq::_("%s (try --help)"), {error}) << "\n";
    return 2;
  }
  if (c->help || c->version) {
    if (c->help) {
      // In the desktop's language (or --lang's); a settings file is not read for it.
      gq::LanguageSources sources = gq::EnvironmentLanguages();
      sources.option = c->lang;
      for (const std::string& note : gq::UseDesktopLanguage(sources)) {
        std::cerr << "gorbel: " << note << "\n";
      }
      std::cout << gq::UsageText();
    } else {
      std::cout << "gorbel " << GORBEL_VERSION << "\n";
    }
    if (!std::cout.flush()) {
      std::cerr << "gorbel: " << gq::_("cannot write to standard output") << "\n";
      return 1;
    }
    return 0;
  }
  try {
    return gq::RunGorbel(*c);
  } catch (const std::exception& e) {
    std::cerr << "gorbel: " << e.what() << "\n";
    return 1;
  }
}
