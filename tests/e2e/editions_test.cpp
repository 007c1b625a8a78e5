// The three editions of the menu program in a real terminal, each with and without
// VELDORIN.VLD: the language the main screen speaks (title, date, prompt, clock, key labels),
// the English setup notice, and the utilities window of eight or seven choices.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/e2e/program_session.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Runs each edition of the program in a terminal session of its own and compares what stands at
// fixed rows and columns with the text tables below. An edition with a fixed language must keep it
// whatever VELDORIN.VLD says, while the bilingual one takes its language from the file's first
// line. Both parameterised suites give every case a fresh directory and put the file there before
// the program starts. The tests wait for a marker text and then for a quiet screen before they
// read cells, and they finish from the main screen with F10 and a check of the exit code.
struct Edition {
  const char* name;
  const char* program;
  char fixedLanguage;  // 0: the bilingual edition, which follows the file
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Edition; without it a failing case would print the struct as raw bytes.
void PrintTo(const Edition& edition, std::ostream* out) { *out << edition.name; }

const Edition kBilingual{"Bilingual", kVeldorin, 0};
const Edition kFrench{"French", kVeldorinFr, 'F'};
const Edition kEnglish{"English", kVeldorinEn, 'E'};

// Both tables below fill this struct by position, so a field that is moved or inserted here must
// be moved or inserted in both of them.
struct LanguageTexts {
  std::string prompt;
  std::vector<std::pair<int, std::string>> labels;  // absolute columns on row 23
  // The clock is 13 cells wide in either language: a label of 8, the hour in 2, the separator and
  // the minute in 2. Only the starting column differs.
  int clockColumn;
  std::string clockLabel;
  char clockSeparator;
  std::vector<std::string> weekdays;  // Sunday first
  // Indexed by tm_mon, which counts from 0, so January must come first.
  std::vector<std::string> months;
};

// A label is compared over its own width, so the blank at the end of "Add " also requires an empty
// cell after the word.
const LanguageTexts kEnglishTexts{
    "   Your choice <A - Z> : ",
    {{9, "Help"}, {19, "Add "}, {31, "Delete"}, {43, "Modify"}, {55, "Utilities"}, {71, "Quit"}},
    62,
    "Time  = ",
    ':',
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"}};
// Accented letters take more than one byte in UTF-8, so the tests measure these texts with CellsOf
// and not with size().
const LanguageTexts kFrenchTexts{
    "   Votre choix <A - Z> : ",
    {{9, "Aide"}, {19, "Ajouter"}, {31, "Effacer"}, {43, "Modifier"}, {55, "Utilitaires"}, {71, "Fin"}},
    61,
    "Heure = ",
    'h',
    {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"},
    {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre",
     "décembre"}};

// A held clock takes precedence over the system's, so that the expected date and time come from
// the same clock setting as the run.
std::tm Now() {
  if (ClockHeld()) return HeldClock();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// The day is not padded: tm_wday 2, tm_mday 5, tm_mon 2 and tm_year 124 give "Tuesday, 5 March,
// 2024". The length therefore varies with the date, and the centred column with it.
std::string LongDate(const LanguageTexts& texts, const std::tm& day) {
  return texts.weekdays[static_cast<size_t>(day.tm_wday)] + ", " + std::to_string(day.tm_mday) + " " +
         texts.months[static_cast<size_t>(day.tm_mon)] + ", " + std::to_string(day.tm_year + 1900);
}

// The hour is padded with a blank and the minute with a zero, so five past nine gives "Time  =
// 9:05" or "Heure =  9h05".
std::string ClockText(const LanguageTexts& texts, const std::tm& time) {
  std::string text = texts.clockLabel + (time.tm_hour < 10 ? " " : "") + std::to_string(time.tm_hour);
  text += texts.clockSeparator;
  return text + (time.tm_min < 10 ? "0" : "") + std::to_string(time.tm_min);
}

// The row of a centred text of `length` characters starts here.
int CentredColumn(int length) { return 2 + (78 - length) / 2; }

// ASSERT macros need a function that returns void, hence EXPECT here. The session is returned even
// if the start failed, and the caller's first asserted wait then ends the test.
std::unique_ptr<TerminalSession> Start(const TempDir& directory, const char* program) {
  auto session = std::make_unique<TerminalSession>(ProgramOptions(directory, program));
  EXPECT_TRUE(session->Started()) << session->StartError();
  return session;
}

// Call this with the main screen showing, where F10 is the key for leaving. A missing status, an
// end other than a normal exit and a nonzero code all give false.
bool EndedWithCodeZero(TerminalSession& session) {
  session.PressFunction(10);
  std::optional<ExitStatus> status = session.WaitForExit();
  return status.has_value() && status->exited && status->code == 0;
}

// --- The main screen --------------------------------------------------------------------------

// The first line of VELDORIN.VLD, or no file at all.
enum class ConfigLine { None, English, French };

class EditionMainScreen : public ::testing::TestWithParam<std::tuple<Edition, ConfigLine>> {
 protected:
  TempDir directory;
};

TEST_P(EditionMainScreen, SpeaksTheEditionsLanguageOrTheFilesAndShowsItsTitle) {
  const auto& [edition, line] = GetParam();
  if (line != ConfigLine::None) {
    directory.Write("VELDORIN.VLD", ConfigFile({line == ConfigLine::English ? "E" : "F", "113", "27", "ACCOUNTS",
                                                "Second floor", "0,"}));
  }
  const char fileLetter = line == ConfigLine::French ? 'F' : 'E';  // no file: 'E', as the defaults say
  // The edition wins over the file: the French edition with an "E" file gives 'F', while the
  // bilingual one with an "F" file gives 'F' and without a file 'E'.
  const char language = edition.fixedLanguage != 0 ? edition.fixedLanguage : fileLetter;
  const LanguageTexts& texts = language == 'E' ? kEnglishTexts : kFrenchTexts;
  // A title from the file is shown as it stands in every edition; only the default title depends
  // on the edition, and the bilingual one uses the English default.
  const std::string title1 =
      line != ConfigLine::None ? "ACCOUNTS" : (edition.fixedLanguage == 'F' ? "MENU PRINCIPAL" : "MAIN MENU");
  const std::string title2 = line != ConfigLine::None ? "Second floor" : "";

  // Taken before the start, and again once the screen is quiet, so that a minute or a midnight
  // passing in between leaves two acceptable values instead of a false failure.
  const std::tm before = Now();
  auto session = Start(directory, edition.program);
  // The key name reads the same in both languages, so this wait does not depend on the one under
  // test.
  ASSERT_TRUE(session->WaitForTextAt(23, 6, "F1-")) << session->ScreenText();

  if (line == ConfigLine::None) {
    // The setup notice, in English in every edition, until a key is pressed.
    ASSERT_TRUE(session->WaitForTextAt(14, 12, " Press any key...") && session->WaitForQuiet())
        << session->ScreenText();
    EXPECT_EQ(session->Text(9, 32, 15), " Setup message ") << session->ScreenText();
    EXPECT_EQ(session->Text(10, 12, 52), " File VELDORIN.VLD was not found. Default screen and");
    EXPECT_EQ(session->Text(11, 12, 50), " colors are presently being used. Suggest you run ");
    EXPECT_EQ(session->Text(12, 12, 15), " SETUPVLD.EXE .");
    const Cell frame = session->CellAt(9, 10);
    // Colour 27 is 1 * 16 + 11: background 1 and foreground 11.
    EXPECT_EQ(frame.foreground, PcColour(11)) << "the notice in the default helpColor 27";
    EXPECT_EQ(frame.background, PcColour(1));
    session->Send(" ");
    ASSERT_TRUE(session->WaitForTextAt(10, 3, "   D -")) << session->ScreenText();
  }
  ASSERT_TRUE(session->WaitForTextAt(21, 3, texts.prompt) && session->WaitForQuiet()) << session->ScreenText();
  const std::tm after = Now();

  // "ACCOUNTS" has 8 characters and starts at 2 + 70 / 2 = 37; "MAIN MENU" has 9 and starts at 2 +
  // 69 / 2 = 36, since the division rounds down.
  EXPECT_EQ(session->Text(3, CentredColumn(CellsOf(title1)), CellsOf(title1)), title1) << session->ScreenText();
  if (title2.empty()) {
    // Without a second title the row must be blank from column 2 to column 78.
    EXPECT_EQ(session->Text(4, 2, 77), std::string(77, ' '));
  } else {
    EXPECT_EQ(session->Text(4, CentredColumn(CellsOf(title2)), CellsOf(title2)), title2);
  }
  // The date of the day the screen was drawn, in the screen's language, centred.
  const std::string dateBefore = LongDate(texts, before);
  const std::string dateAfter = LongDate(texts, after);
  // Each candidate is read at its own column, because the length can change at midnight:
  // "Saturday, 31 May, 2025" has 22 characters and starts at 30, "Sunday, 1 June, 2025" has 20 and
  // starts at 31.
  const std::string dateShown = session->Text(5, CentredColumn(CellsOf(dateBefore)), CellsOf(dateBefore));
  const std::string dateShownLater = session->Text(5, CentredColumn(CellsOf(dateAfter)), CellsOf(dateAfter));
  EXPECT_TRUE(dateShown == dateBefore || dateShownLater == dateAfter) << "\"" << dateBefore << "\" wanted on row 5\n"
                                                                      << session->ScreenText();
  for (const auto& [column, label] : texts.labels) {
    EXPECT_EQ(session->Text(23, column, CellsOf(label)), label) << session->ScreenText();
  }
  EXPECT_EQ(session->Text(23, 3, 6), "   F1-");
  EXPECT_EQ(session->Text(23, 67, 4), "F10-");

  // The clock, drawn at the first poll unless the loop started in minute 0 of an hour.
  const std::string clockBefore = ClockText(texts, before);
  const std::string clockAfter = ClockText(texts, after);
  const std::string clockShown = session->Text(21, texts.clockColumn, 13);
  const bool mayBeBlank = before.tm_min == 0;
  // A blank clock is tolerated in minute 0, not required: if anything is drawn there, it must
  // still be the right time.
  if (!(mayBeBlank && clockShown == std::string(13, ' '))) {
    EXPECT_TRUE(clockShown == clockBefore || clockShown == clockAfter)
        << "\"" << clockShown << "\" is neither \"" << clockBefore << "\" nor \"" << clockAfter << "\"";
  }
  // Nothing of the other language's clock.
  const LanguageTexts& other = language == 'E' ? kFrenchTexts : kEnglishTexts;
  // Columns count from 1, so 0 stands for not found.
  EXPECT_EQ(session->FindInRow(21, other.clockLabel), 0) << session->ScreenText();

  ASSERT_TRUE(EndedWithCodeZero(*session)) << session->ScreenText();
  EXPECT_EQ(directory.Exists("VELDORIN.VLD"), line != ConfigLine::None) << "the menu program never writes it";
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionMainScreen,
                         ::testing::Combine(::testing::Values(kBilingual, kFrench, kEnglish),
                                            ::testing::Values(ConfigLine::None, ConfigLine::English,
                                                              ConfigLine::French)),
                         [](const ::testing::TestParamInfo<std::tuple<Edition, ConfigLine>>& param) {
                           // GoogleTest needs unique names of letters, digits and underscores; the
                           // nine combinations give names such as "FrenchWithFileE".
                           const ConfigLine line = std::get<1>(param.param);
                           return std::string(std::get<0>(param.param).name) + (line == ConfigLine::None ? "WithoutFile"
                                                                                : line == ConfigLine::English
                                                                                    ? "WithFileE"
                                                                                    : "WithFileF");
                         });

// --- The utilities window ---------------------------------------------------------------------

struct UtilitiesCase {
  Edition edition;
  // Also becomes part of the test's name, so it must stay alphanumeric.
  const char* languageLine;
  // Eight choices with the top at 7 fill rows 9 to 16, and seven with the top at 8 fill rows 10 to
  // 16. The list thus ends on the same row, and the prompt stays on row 19.
  int frameTop;
  std::vector<std::string> choices;  // from absolute row frameTop + 2, column 12
  std::string prompt;                // absolute row 19, column 12
};

void PrintTo(const UtilitiesCase& utilities, std::ostream* out) {
  *out << utilities.edition.name << " " << utilities.languageLine;
}

class EditionUtilities : public ::testing::TestWithParam<UtilitiesCase> {
 protected:
  void SetUp() override {
    // With the file present, no setup notice has to be dismissed before F5 is pressed.
    directory.Write("VELDORIN.VLD", ConfigFile({GetParam().languageLine, "113", "27", "ACCOUNTS", "", "0,"}));
  }
  TempDir directory;
};

TEST_P(EditionUtilities, OffersTheEditionsChoicesAndEightOnlyInTheBilingualEdition) {
  const UtilitiesCase& utilities = GetParam();
  auto session = Start(directory, utilities.edition.program);
  ASSERT_TRUE(session->WaitForTextAt(23, 6, "F1-") && session->WaitForQuiet()) << session->ScreenText();
  // Kept in whatever language the main screen uses, 25 cells being the full prompt, to recognise
  // that screen again after Esc.
  const std::string mainPrompt = session->Text(21, 3, 25);
  session->PressFunction(5);
  ASSERT_TRUE(session->WaitForTextAt(19, 12, utilities.prompt) && session->WaitForQuiet()) << session->ScreenText();

  EXPECT_EQ(session->Text(utilities.frameTop, 10, 1), "╔") << session->ScreenText();
  EXPECT_EQ(session->Text(20, 69, 1), "╝");
  EXPECT_EQ(session->Text(utilities.frameTop + 1, 12, 57), std::string(57, ' '));
  for (size_t i = 0; i < utilities.choices.size(); ++i) {
    const int row = utilities.frameTop + 2 + static_cast<int>(i);
    const std::string& choice = utilities.choices[i];
    // The extra cell must be blank, so a longer text that merely begins with the expected choice
    // fails.
    EXPECT_EQ(session->Text(row, 12, CellsOf(choice) + 1), choice + " ") << session->ScreenText();
  }
  // The rows between the last choice and the prompt are blank.
  for (int row = utilities.frameTop + 2 + static_cast<int>(utilities.choices.size()); row < 19; ++row) {
    EXPECT_EQ(session->Text(row, 12, 57), std::string(57, ' ')) << "row " << row << "\n" << session->ScreenText();
  }

  // Taken before "8" is sent, so that the comparison below covers the whole screen and not just
  // the window.
  const std::string window = session->ScreenText();
  session->Send("8");
  if (utilities.edition.fixedLanguage != 0) {
    // Nothing but the seven choices drawn again.
    session->WaitForQuiet();
    EXPECT_EQ(session->ScreenText(), window);
    session->Send(keys::kEsc);
    // The restored screen is presented whole: wait until all of it is in.
    ASSERT_TRUE(session->WaitFor([&] { return !session->Find("ESC").has_value(); })) << session->ScreenText();
    ASSERT_TRUE(session->WaitForTextAt(21, 3, mainPrompt) && session->WaitForQuiet()) << session->ScreenText();
  } else {
    // The language switch: the window closes over a main screen in the other language.
    const std::string otherPrompt =
        std::string(utilities.languageLine) == "E" ? kFrenchTexts.prompt : kEnglishTexts.prompt;
    ASSERT_TRUE(session->WaitForTextAt(21, 3, otherPrompt) && session->WaitForQuiet()) << session->ScreenText();
    EXPECT_FALSE(session->Find("ESC").has_value()) << session->ScreenText();
  }
  ASSERT_TRUE(EndedWithCodeZero(*session)) << session->ScreenText();
  // Read after the program has ended: the switch changes the language on the screen, but the file
  // must keep its first letter.
  EXPECT_EQ(directory.Read("VELDORIN.VLD"), ConfigFile({utilities.languageLine, "113", "27", "ACCOUNTS", "", "0,"}));
}

// Only the five choices that both English lists share; the sixth is worded differently in the
// bilingual and the English edition, so each case appends its own.
const std::vector<std::string> kEnglishChoices = {" 1 - Send initial setup string to printer",
                                                  " 2 - Change printer configuration ", " 3 - Printer form feed",
                                                  " 4 - Number of files to backup ", " 5 - Change program setup "};
const std::vector<std::string> kFrenchChoices = {" 1 - Envoi de l'instruction originale à l'imprimante",
                                                 " 2 - Modifier la configuration de l'imprimante",
                                                 " 3 - Imprimante - Sauter une page (form feed)",
                                                 " 4 - Nombre de fichiers à archiver (backup)",
                                                 " 5 - Modifier la configuration du programme",
                                                 " 6 - Ordonner alphabétiquement le menu",
                                                 " 7 - Accéder temporairement au DOS"};

// Takes the list by value and extends the copy, which leaves the shared constants unchanged for
// the other cases.
std::vector<std::string> With(std::vector<std::string> choices, const std::vector<std::string>& more) {
  choices.insert(choices.end(), more.begin(), more.end());
  return choices;
}

// The fixed editions get a file naming the other language, so a program that obeyed the file would
// show the wrong choices and fail.
INSTANTIATE_TEST_SUITE_P(
    Editions, EditionUtilities,
    ::testing::Values(UtilitiesCase{kBilingual, "E", 7,
                                    With(kEnglishChoices,
                                         {" 6 - Sort menu alphabetically", " 7 - Access DOS temporarily",
                                          " 8 - Switch to french menu "}),
                                    " Your choice <1 - 8> : "},
                      UtilitiesCase{kBilingual, "F", 7, With(kFrenchChoices, {" 8 - Utiliser le menu anglais"}),
                                    " Votre choix <1 - 8> : "},
                      UtilitiesCase{kFrench, "E", 8, kFrenchChoices, " Votre choix <1 - 7> : "},
                      UtilitiesCase{kEnglish, "F", 8,
                                    With(kEnglishChoices,
                                         {" 6 - Sort menu definitions alphabetically", " 7 - Access DOS temporarily"}),
                                    " Your choice <1 - 7> : "}),
    [](const ::testing::TestParamInfo<UtilitiesCase>& param) {
      return std::string(param.param.edition.name) + "File" + param.param.languageLine;
    });

}  // namespace
}  // namespace e2e
