// Loading the page file of CurrentPage into the MenuTable.
#ifndef KESTA_PAGES_PAGE_LOADER_H
#define KESTA_PAGES_PAGE_LOADER_H

// Empties the MenuTable and fills entries 1..17 from the first 1530 bytes of
// the file named by CurrentPage in the current directory. A page without a file
// stays empty; a file that cannot be opened or holds fewer than 1530 bytes ends
// the program (end_program_failed).
void load_page();

#endif
