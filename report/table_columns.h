// A table described by its columns: each column a header that names its unit
// ("value, price × m³") and how an item gives its cell. The same column list
// writes the terminal's fixed-width table and a page's <table>, so a new column
// is one more entry in the list.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "report/text_format.h"

namespace millplan::report {

template <typename Item>
struct TableColumn {
  using Cell = std::function<std::string(const Item&)>;

  TableColumn(std::string header, Cell text, Cell markup = {}, Cell css_class = {},
              bool in_text = true)
      : header(std::move(header)),
        text(std::move(text)),
        markup(std::move(markup)),
        css_class(std::move(css_class)),
        in_text(in_text) {}

  std::string header;
  std::string header_markup;  // the header in a page, when more than the escaped header
  Cell text;
  Cell markup;     // the cell in a page as markup (a link), when more than the escaped text
  Cell css_class;  // a class for the page's cell ("bad"), empty for none
  bool in_text;    // false: the page alone shows it (a drawing's link)
};

template <typename Item>
using TableColumns = std::vector<TableColumn<Item>>;

// Columns as wide as their widest cell, rows.front() the header; right-aligned
// but where `align` holds an 'l' for the column ("lrl": the middle one right).
std::string FixedWidthText(const std::vector<std::vector<std::string>>& rows,
                           const std::string& indent, const std::string& align = "");

// A page's cell: its markup and its class.
struct HtmlCell {
  std::string markup;
  std::string css_class;
};

// <table> with the header and the cells as given (markup), and a last row of
// header cells `footer` when it has any (totals).
std::string HtmlTableOf(const std::vector<std::string>& header,
                        const std::vector<std::vector<HtmlCell>>& rows,
                        const std::string& attributes = "",
                        const std::vector<HtmlCell>& footer = {});

template <typename Item>
std::string TextTable(const TableColumns<Item>& columns, const std::vector<Item>& items,
                      const std::string& indent = "  ") {
  std::vector<std::vector<std::string>> rows(1);
  for (const TableColumn<Item>& column : columns) {
    if (column.in_text) rows.front().push_back(column.header);
  }
  for (const Item& item : items) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const TableColumn<Item>& column : columns) {
      if (column.in_text) row.push_back(column.text(item));
    }
  }
  return FixedWidthText(rows, indent);
}

template <typename Item>
std::string HtmlTable(const TableColumns<Item>& columns, const std::vector<Item>& items,
                      const std::string& attributes = "",
                      const std::vector<HtmlCell>& footer = {}) {
  std::vector<std::string> header;
  for (const TableColumn<Item>& column : columns) {
    header.push_back(column.header_markup.empty() ? EscapeMarkup(column.header)
                                                  : column.header_markup);
  }
  std::vector<std::vector<HtmlCell>> rows;
  for (const Item& item : items) {
    std::vector<HtmlCell>& row = rows.emplace_back();
    for (const TableColumn<Item>& column : columns) {
      row.push_back({column.markup ? column.markup(item) : EscapeMarkup(column.text(item)),
                     column.css_class ? column.css_class(item) : std::string()});
    }
  }
  return HtmlTableOf(header, rows, attributes, footer);
}

}  // namespace millplan::report
