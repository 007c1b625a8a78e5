// The edition of the menu program, fixed when it is built: bilingual ('B'), French ('F') or
// English ('E'). A single-language edition makes every language choice at build time, so that
// it holds the texts of its own language only.
#pragma once

#include <string_view>

#include "basics/cp437.h"

#ifndef VELDORIN_EDITION
#define VELDORIN_EDITION 'B'
#endif

inline constexpr char kEdition = VELDORIN_EDITION;
inline constexpr bool kBilingual = kEdition == 'B';

// True when the menu's texts are English: always in the English edition, never in the French
// one, and in the bilingual edition when `language` is 'E'.
bool MenuIsEnglish();

// Reads the configuration as this edition reads it (a single-language edition keeps its own
// language whatever the file says); sets `configMissing` when there is none.
void LoadMenuConfig();

// A text in both languages, for tables; TEXT_PAIR builds one, Say chooses its form.
struct TextPair {
  std::string_view english;
  std::string_view french;
};
inline std::string_view Say(const TextPair& text) { return MenuIsEnglish() ? text.english : text.french; }

// The English or the French form of a text (code page 437 literals: EN_FR("Help"_cp,
// "Aide"_cp)), and the same for table entries. EN_FR_BY takes the language from a flag the
// caller holds instead (the clock is told its language). A single-language edition compiles in
// only the form of its language, whatever the flag says.
#if VELDORIN_EDITION == 'E'
#define EN_FR(english, french) (std::string_view(english))
#define TEXT_PAIR(english, french) (TextPair{english, english})
#define EN_FR_BY(isEnglish, english, french) (static_cast<void>(isEnglish), std::string_view(english))
#elif VELDORIN_EDITION == 'F'
#define EN_FR(english, french) (std::string_view(french))
#define TEXT_PAIR(english, french) (TextPair{french, french})
#define EN_FR_BY(isEnglish, english, french) (static_cast<void>(isEnglish), std::string_view(french))
#else
#define EN_FR(english, french) (MenuIsEnglish() ? std::string_view(english) : std::string_view(french))
#define TEXT_PAIR(english, french) (TextPair{english, french})
#define EN_FR_BY(isEnglish, english, french) ((isEnglish) ? std::string_view(english) : std::string_view(french))
#endif
