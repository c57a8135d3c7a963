/*
 * Satisfies the liborcus styles interface by discarding every value it is handed. liborcus sets
 * the properties of one font, fill, border, protection, number format, cell format or cell style,
 * then calls the matching commit and takes the returned number as that entry's index. All commits
 * draw on one counter that starts at 0, so indices are unique across every kind together but not
 * consecutive within a kind.
 */
#pragma once
// A styles target for liborcus that takes every font, fill, border, number format and cell format and keeps
// none: the model loads values only. The ods reader calls into the styles target without checking that the
// factory has one, so an ods file with automatic styles (number formats, say) needs this to load at all.
#include <cstddef>
#include <string_view>

#include <orcus/spreadsheet/import_interface.hpp>

namespace numbra::platform {

// Only the member functions shown here are overridden; any other function of the interface keeps
// whatever the base class gives it.
class IgnoredStyles : public orcus::spreadsheet::iface::import_styles {
  using color = orcus::spreadsheet::color_elem_t;
  using border_dir = orcus::spreadsheet::border_direction_t;

 public:
  void set_font_count(size_t) override {}
  void set_font_bold(bool) override {}
  void set_font_italic(bool) override {}
  void set_font_name(std::string_view) override {}
  void set_font_size(double) override {}
  void set_font_underline(orcus::spreadsheet::underline_t) override {}
  void set_font_underline_width(orcus::spreadsheet::underline_width_t) override {}
  void set_font_underline_mode(orcus::spreadsheet::underline_mode_t) override {}
  void set_font_underline_type(orcus::spreadsheet::underline_type_t) override {}
  void set_font_underline_color(color, color, color, color) override {}
  void set_font_color(color, color, color, color) override {}
  void set_strikethrough_style(orcus::spreadsheet::strikethrough_style_t) override {}
  void set_strikethrough_type(orcus::spreadsheet::strikethrough_type_t) override {}
  void set_strikethrough_width(orcus::spreadsheet::strikethrough_width_t) override {}
  void set_strikethrough_text(orcus::spreadsheet::strikethrough_text_t) override {}
  // The counter is shared with the fill, border and format commits, so it is not reset per kind:
  // commit_font gives 0, commit_fill 1, and the next commit_font 2.
  size_t commit_font() override { return next_++; }

  void set_fill_count(size_t) override {}
  void set_fill_pattern_type(orcus::spreadsheet::fill_pattern_t) override {}
  void set_fill_fg_color(color, color, color, color) override {}
  void set_fill_bg_color(color, color, color, color) override {}
  size_t commit_fill() override { return next_++; }

  void set_border_count(size_t) override {}
  void set_border_style(border_dir, orcus::spreadsheet::border_style_t) override {}
  void set_border_color(border_dir, color, color, color, color) override {}
  void set_border_width(border_dir, double, orcus::length_unit_t) override {}
  size_t commit_border() override { return next_++; }

  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  size_t commit_cell_protection() override { return next_++; }

  void set_number_format_count(size_t) override {}
  void set_number_format_identifier(size_t) override {}
  void set_number_format_code(std::string_view) override {}
  size_t commit_number_format() override { return next_++; }

  void set_cell_xf_count(size_t) override {}
  void set_cell_style_xf_count(size_t) override {}
  void set_dxf_count(size_t) override {}
  void set_xf_font(size_t) override {}
  void set_xf_fill(size_t) override {}
  void set_xf_border(size_t) override {}
  void set_xf_protection(size_t) override {}
  void set_xf_number_format(size_t) override {}
  void set_xf_style_xf(size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  void set_xf_horizontal_alignment(orcus::spreadsheet::hor_alignment_t) override {}
  void set_xf_vertical_alignment(orcus::spreadsheet::ver_alignment_t) override {}
  // The three kinds of format record draw from the same counter as everything else, so a style
  // index never repeats a cell-format index.
  size_t commit_cell_xf() override { return next_++; }
  size_t commit_cell_style_xf() override { return next_++; }
  size_t commit_dxf() override { return next_++; }

  void set_cell_style_count(size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(size_t) override {}
  void set_cell_style_builtin(size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  size_t commit_cell_style() override { return next_++; }

 private:
  // It grows by one on each commit of any kind and is never read elsewhere, so its value is only
  // the count of commits so far.
  size_t next_ = 0;  // each commit hands out a fresh index, as a real target would
};

}  // namespace numbra::platform
