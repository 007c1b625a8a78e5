// The change from one version of ARRAY.VLD or VELDORIN.VLD to the next (see version_changes.h).
#include "menu/version_changes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundations/config.h"
#include "foundations/dos.h"
#include "menu/edition.h"
#include "menu/item_changes.h"
#include "menu/item_table.h"
#include "menu/menu_state.h"
#include "menu/quoted_text.h"

namespace {

// The words of the descriptions, in the edition's language.
struct ChangeWords {
  // Both language tables below fill this struct by position, so the order of the fields and of the
  // words inside each array must stay the same in all three places.
  std::string_view added, deleted, modified, movedTo, sorted, noEntry, noField, gone;
  std::array<std::string_view, 5> entryFields;   // letter, definition, drive, directory, program
  std::array<std::string_view, 6> configFields;  // language, two colours, two titles, printer string
};

// clang-format off
constexpr ChangeWords kEnglishWords{
    "added", "deleted", "modified", "moved to", "the entries sorted", "no entry changed", "no field changed",
    "the file is no longer there", {"letter", "definition", "drive", "directory", "program"},
    {"language", "main colour", "help colour", "title 1", "title 2", "printer string"}};
// The French participles are feminine because they agree with "entrée", the thing each of them
// describes.
constexpr ChangeWords kFrenchWords{
    "ajoutée", "effacée", "modifiée", "déplacée en", "les entrées triées", "aucune entrée changée", "aucun champ changé",
    "le fichier n'est plus là", {"lettre", "définition", "lecteur", "répertoire", "programme"},
    {"langue", "couleur principale", "couleur de l'aide", "titre 1", "titre 2", "chaîne de l'imprimante"}};
// clang-format on

constexpr const ChangeWords& Words() { return kEdition == 'F' ? kFrenchWords : kEnglishWords; }

// The four-iterator form of std::equal also demands equal lengths, so a mere prefix of a name does
// not match. Only a to z are folded, whatever the locale; other characters must be identical.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(x) == upper(y);
  });
}

// Comparing parsed tables rather than raw bytes means that two files which differ in bytes but
// read as the same entries come out as "no entry changed".
ItemTable TableOf(const std::string& bytes) {
  TextFile file;
  OpenBytesForReading(file, kItemFileName, bytes);
  return ReadItemTable(file);
}

MenuConfig ConfigOf(const std::string& bytes) {
  TextFile file;
  OpenBytesForReading(file, kConfigFileName, bytes);
  return ReadConfigLines(file);
}

// Turns a one-byte code, such as a drive, a letter or a language, into a string of exactly one
// character, so that it can go through AddChanged like the text fields.
std::string Letter(uint8_t code) { return std::string(1, static_cast<char>(code)); }

// "name 'before' -> 'after'" where the two differ.
void AddChanged(std::vector<std::string>& changes, std::string_view name, const std::string& before,
                const std::string& after, bool quoted = true) {
  // Equal values add nothing, so callers can pass every field in turn and an empty list afterwards
  // means that nothing differs. Numbers are passed with `quoted` false: a main colour going from
  // 113 to 27 reads "main colour 113 -> 27".
  if (before == after) return;
  changes.push_back(std::string(name) + " " + (quoted ? QuotedGlyphs(before) : before) + " -> " +
                    (quoted ? QuotedGlyphs(after) : after));
}

// The separator goes before every part except the first, recognised by the text still being empty.
// No parts give an empty string, which is why the callers test for an empty list first and use a
// phrase of their own.
std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : std::string(between)) + part;
  return text;
}

// The letter comes from the position in the table, not from the entry's own `letter` field: slot 0
// is A, slot 25 is Z.
std::string SlotName(size_t slot, const MenuItem& item) {
  return Letter(static_cast<uint8_t>('A' + slot)) + " " + QuotedGlyphs(item.definition);
}

std::string ModifiedFields(const MenuItem& before, const MenuItem& after) {
  const ChangeWords& words = Words();
  std::vector<std::string> fields;
  AddChanged(fields, words.entryFields[0], Letter(before.letter), Letter(after.letter));
  AddChanged(fields, words.entryFields[1], before.definition, after.definition);
  AddChanged(fields, words.entryFields[2], Letter(before.drive), Letter(after.drive));
  AddChanged(fields, words.entryFields[3], before.directory, after.directory);
  AddChanged(fields, words.entryFields[4], before.program, after.program);
  return " (" + Joined(fields, ", ") + ")";
}

// Entries are known again by their four fields wherever they went: one still in its slot is
// unchanged, one found in another is moved; a slot whose entry is gone and that holds a new one
// is modified; what is left is deleted and added. Only moves, into the order the sort makes, are
// a sort.
std::string ItemFileChange(const ItemTable& older, const ItemTable& newer) {
  const ChangeWords& words = Words();
  constexpr int kNone = -1;
  std::array<int, 26> movedTo{};
  std::array<bool, 26> taken{};
  // Value initialisation leaves zeros, and 0 is a real destination (slot A), so every element must
  // be set to kNone before the matching starts.
  movedTo.fill(kNone);
  // Entries that stayed in place are claimed before any search. With the same entry in A and B and
  // only A cleared, B keeps B and A is reported as deleted; a single pass would have let A claim
  // slot B and called it a move.
  for (size_t slot = 0; slot < older.size(); ++slot) {
    if (!IsBlankSlot(older[slot]) && SameFields(older[slot], newer[slot])) {
      movedTo[slot] = static_cast<int>(slot);
      taken[slot] = true;
    }
  }
  for (size_t slot = 0; slot < older.size(); ++slot) {
    if (IsBlankSlot(older[slot]) || movedTo[slot] != kNone) continue;
    for (size_t other = 0; other < newer.size(); ++other) {
      // A slot already claimed is passed over, so each newer slot answers for at most one older
      // entry, even when several entries are identical.
      if (!taken[other] && !IsBlankSlot(newer[other]) && SameFields(older[slot], newer[other])) {
        movedTo[slot] = static_cast<int>(other);
        taken[other] = true;
        break;
      }
    }
  }
  std::vector<std::string> changes, moves;
  for (size_t slot = 0; slot < older.size(); ++slot) {
    const MenuItem& before = older[slot];
    if (IsBlankSlot(before)) continue;
    if (movedTo[slot] == static_cast<int>(slot)) {
      // The letter is not among the four fields used for matching, so an entry that kept its slot
      // can still differ in it and is then reported as modified.
      if (before.letter != newer[slot].letter) {
        changes.push_back(SlotName(slot, before) + " " + std::string(words.modified) +
                          ModifiedFields(before, newer[slot]));
      }
    } else if (movedTo[slot] != kNone) {
      moves.push_back(SlotName(slot, before) + " " + std::string(words.movedTo) + " " +
                      Letter(static_cast<uint8_t>('A' + movedTo[slot])));
    } else if (!IsBlankSlot(newer[slot]) && !taken[slot]) {
      // Claiming the slot keeps the last loop from reporting its new entry a second time as added.
      taken[slot] = true;
      changes.push_back(SlotName(slot, before) + " " + std::string(words.modified) +
                        ModifiedFields(before, newer[slot]));
    } else {
      changes.push_back(SlotName(slot, before) + " " + std::string(words.deleted));
    }
  }
  for (size_t slot = 0; slot < newer.size(); ++slot) {
    if (!IsBlankSlot(newer[slot]) && !taken[slot])
      changes.push_back(SlotName(slot, newer[slot]) + " " + std::string(words.added));
  }
  // One addition, deletion or modification rules out a sort. Otherwise the sort is replayed on a
  // copy of the older table, and the result must equal the newer table in every slot; two entries
  // merely swapped out of order stay listed as moves.
  if (changes.empty() && !moves.empty()) {
    ItemTable sorted = older;
    SortByDefinition(sorted);
    const bool asSorted = std::equal(sorted.begin(), sorted.end(), newer.begin(), newer.end(), SameEntry);
    if (asSorted) return std::string(words.sorted);
  }
  for (std::string& move : moves) changes.push_back(std::move(move));
  return changes.empty() ? std::string(words.noEntry) : Joined(changes, "; ");
}

std::string ConfigFileChange(const MenuConfig& older, const MenuConfig& newer) {
  const ChangeWords& words = Words();
  std::vector<std::string> changes;
  AddChanged(changes, words.configFields[0], Letter(static_cast<uint8_t>(older.language)),
             Letter(static_cast<uint8_t>(newer.language)));
  AddChanged(changes, words.configFields[1], std::to_string(older.mainColor), std::to_string(newer.mainColor), false);
  AddChanged(changes, words.configFields[2], std::to_string(older.helpColor), std::to_string(newer.helpColor), false);
  AddChanged(changes, words.configFields[3], older.title1, newer.title1);
  AddChanged(changes, words.configFields[4], older.title2, newer.title2);
  AddChanged(changes, words.configFields[5], older.printerString, newer.printerString);
  return changes.empty() ? std::string(words.noField) : Joined(changes, "; ");
}

}  // namespace

// The result is the constant's own spelling, not the caller's, so DescribeFileChange can compare
// it exactly.
std::string_view VersionedFileOf(std::string_view fileName) {
  if (SameNameIgnoringCase(fileName, kItemFileName)) return kItemFileName;
  if (SameNameIgnoringCase(fileName, kConfigFileName)) return kConfigFileName;
  return {};
}

std::string DescribeFileChange(std::string_view fileName, const std::string& older,
                               const std::optional<std::string>& newer) {
  // Tested before the name, since without newer bytes there is nothing to parse.
  if (!newer) return std::string(Words().gone);
  const std::string_view file = VersionedFileOf(fileName);
  if (file == kItemFileName) return ItemFileChange(TableOf(older), TableOf(*newer));
  if (file == kConfigFileName) return ConfigFileChange(ConfigOf(older), ConfigOf(*newer));
  return std::string();
}
