// Choice 2 of the setup menu: the two title lines of the menu program's main screen.
#pragma once

// Shows each current title and reads its replacement; an empty entry empties the title.
void EditTitles();
