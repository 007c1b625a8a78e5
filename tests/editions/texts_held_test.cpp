// A single-language edition holds the texts of its own language only: its compiled menu code
// is searched for texts of both languages. The bilingual edition, which holds them all, shows
// that every text searched for is spelt as the program holds it.
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "basics/cp437.h"
#include "menu/edition.h"

namespace {

struct HeldText {
  std::string_view bytes;   // code page 437, as the program holds it
  std::string_view heldBy;  // the editions that hold it
};

// English texts are held by the bilingual and the English edition, French ones by the
// bilingual and the French edition; a few belong to one edition alone.
constexpr HeldText kTexts[] = {
    {"   Your choice <A - Z> : ", "BE"},
    {"Press a key to return to VELDORIN.", "BE"},
    {"File does not exist. Press a key...", "BE"},
    {"Utilities - ESC to quit", "BE"},
    {"Time  = ", "BE"},
    {"HELP.VLD", "BE"},
    {"ADDHELP.VLD", "BE"},
    {"Add - ESC to quit", "BE"},
    {" REMEMBER : MAXIMUM OF 30 CHARACTERS.", "BE"},
    {"Invalid drive - ", "BE"},
    {"Checking entire drive for files to backup.", "BE"},
    {"Either your printer :", "BE"},
    {"VELDORIN makes it easy....", "BE"},
    {"Type EXIT to return to VELDORIN...", "BE"},
    {"   Votre choix <A - Z> : ", "BF"},
    {"Pressez une clé pour retourner à VELDORIN."_cp, "BF"},
    {"Ce fichier n'existe pas. Pressez une clé..."_cp, "BF"},
    {"Utilitaires - ESC pour terminer", "BF"},
    {"Heure = ", "BF"},
    {"AIDE.VLD", "BF"},
    {"ADDAIDE.VLD", "BF"},
    {"Ajouter - ESC pour annuler", "BF"},
    {" RAPPEL : NE DOIT PAS EXCEDER 30 CARACTERES.", "BF"},
    {"Lecteur non valide - ", "BF"},
    {"Je cherche les dossiers à archiver. Veuillez"_cp, "BF"},
    {"Soit que votre imprimante :", "BF"},
    {"Avec VELDORIN, c'est facile...", "BF"},
    {"Tapez EXIT pour retourner à VELDORIN..."_cp, "BF"},
    // The language switch and the eight-choice prompt.
    {" 8 - Switch to french menu ", "B"},
    {" 8 - Utiliser le menu anglais", "B"},
    {" Your choice <1 - 8> : ", "B"},
    {" Votre choix <1 - 8> : ", "B"},
    {" 6 - Sort menu alphabetically", "B"},
    {"attendre quelques secondes...", "B"},
    {" Your choice <1 - 7> : ", "E"},
    {" 6 - Sort menu definitions alphabetically", "E"},
    {" Votre choix <1 - 7> : ", "F"},
    {"Veuillez attendre", "F"},
    {"MENU PRINCIPAL", "F"},
    // The setup notice is English in every edition.
    {" File VELDORIN.VLD was not found. Default screen and", "BFE"},
};

std::string MenuLibrary() {
  std::ifstream file(VELDORIN_MENU_LIBRARY, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(EditionTextsTest, TheMenuCodeHoldsTheTextsOfItsEditionOnly) {
  const std::string library = MenuLibrary();
  ASSERT_FALSE(library.empty()) << VELDORIN_MENU_LIBRARY;
  for (const HeldText& text : kTexts) {
    const bool held = text.heldBy.find(kEdition) != std::string_view::npos;
    EXPECT_EQ(library.find(text.bytes) != std::string::npos, held)
        << "\"" << std::string(text.bytes) << "\" in edition " << kEdition;
  }
}

}  // namespace
