/* The fixture cells written by libxlsxwriter (see make_fixtures.py). */
#include <xlsxwriter.h>

/* Writes the fixture workbook to the path given as the first argument; without one it exits with
   2, and closing the workbook, which writes the file, gives 0 on success and 1 on failure. Rows
   and columns are zero-based, so row 0 holds the header. */
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  lxw_workbook* wb = workbook_new(argv[1]);
  lxw_worksheet* data = workbook_add_worksheet(wb, "Data");
  lxw_worksheet* hidden = workbook_add_worksheet(wb, "Hidden");
  lxw_worksheet* last = workbook_add_worksheet(wb, "Last");
  const char* head[] = {"Height", "Weight", "Group"};
  for (int c = 0; c < 3; ++c) worksheet_write_string(data, 0, c, head[c], NULL);
  worksheet_write_number(data, 1, 0, 1.5, NULL);
  worksheet_write_number(data, 1, 1, 60, NULL);
  worksheet_write_string(data, 1, 2, "a", NULL);
  worksheet_write_number(data, 2, 0, 1.75, NULL);
  worksheet_write_number(data, 2, 1, 72.5, NULL);
  worksheet_write_string(data, 2, 2, "b", NULL);
  /* Column A of this row is left unwritten, so the sheet holds an empty cell between filled rows. */
  worksheet_write_number(data, 3, 1, 80, NULL);
  worksheet_write_string(data, 3, 2, "a b", NULL);
  worksheet_write_number(data, 4, 0, -0.125, NULL);
  worksheet_write_number(data, 4, 1, 1e-3, NULL);
  worksheet_write_string(data, 4, 2, "x,y", NULL);
  worksheet_write_string(hidden, 0, 0, "secret", NULL);
  worksheet_write_number(hidden, 0, 1, 42, NULL);
  /* The sheet is hidden after its cells are written, and the sheet added after it keeps a visible
     sheet beyond the hidden one. */
  worksheet_hide(hidden);
  worksheet_write_string(last, 0, 0, "end", NULL);
  return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
