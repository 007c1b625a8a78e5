// The edition of the menu program, fixed when it is built: bilingual ('B'), French ('F') or
// English ('E'). A single-language edition makes every language choice at build time, so that
// it holds the texts of its own language only.
#pragma once

#include <string_view>

#include "foundations/cp437.h"

#ifndef VELDORIN_EDITION
#define VELDORIN_EDITION 'B'
#endif

inline constexpr char kEdition = VELDORIN_EDITION;
inline constexpr bool kBilingual = kEdition == 'B';

// True when the menu's texts are English: always in the English edition, never in the French
// one, and in the bilingual edition when `language` is 'E'.
bool MenuIsEnglish();

// The English or the French form of a text (code page 437 literals: EN_FR("Help"_cp,
// "Aide"_cp)). A single-language edition compiles in only the form of its language.
#if VELDORIN_EDITION == 'E'
#define EN_FR(english, french) (std::string_view(english))
#elif VELDORIN_EDITION == 'F'
#define EN_FR(english, french) (std::string_view(french))
#else
#define EN_FR(english, french) (MenuIsEnglish() ? std::string_view(english) : std::string_view(french))
#endif
