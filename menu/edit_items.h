// The delete (F3) and modify (F4) dialogues on one slot of the table.
#pragma once

// Asks for a letter and blanks its slot at once, without confirmation; writes ARRAY.VLD.
void DeleteItem();
// Asks for a letter, then lets the user replace its four fields one at a time until Esc;
// ARRAY.VLD is written once, when the field menu is left.
void ModifyItem();
