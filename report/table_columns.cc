/*
 * Lays out ready cell strings as a terminal table or as a page's table element. FixedWidthText
 * goes over the rows twice, first for the column widths and then to pad and write, since a width
 * is settled once the last row is seen. HtmlTableOf passes header, body and footer through one row
 * writer. The cells come from the templates TextTable and HtmlTable.
 */
#include "report/table_columns.h"

#include <algorithm>
#include <sstream>

#include "report/text_format.h"

namespace millplan::report {
namespace {

// Characters as the terminal shows them: "×" and "³" are one column wide.
size_t DisplayWidth(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "m³" has three bytes, one
  // of them a continuation, so its width is 2.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string FixedWidthText(const std::vector<std::vector<std::string>>& rows,
                           const std::string& indent, const std::string& align) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()), 0);
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
  }
  std::ostringstream out;
  for (const auto& row : rows) {
    out << indent;
    // Kept apart from the indent so that trimming spares it. For a row of blank cells
    // find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty line.
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      const std::string padding(widths[i] - DisplayWidth(row[i]), ' ');
      const bool left = i < align.size() && align[i] == 'l';
      line += (i == 0 ? "" : "  ") + (left ? row[i] + padding : padding + row[i]);
    }
    // A left-aligned last column leaves no spaces at the end of a line.
    out << line.substr(0, line.find_last_not_of(' ') + 1) << "\n";
  }
  return out.str();
}

std::string HtmlTableOf(const std::vector<std::string>& header,
                        const std::vector<std::vector<HtmlCell>>& rows,
                        const std::string& attributes, const std::vector<HtmlCell>& footer) {
  // Markup is written as given so that links survive; HtmlTable has escaped plain text before it
  // gets here.
  const auto write_row = [](std::ostream& html, const std::vector<HtmlCell>& row, const char* tag) {
    html << "<tr>";
    for (const HtmlCell& cell : row) {
      html << "<" << tag << (cell.css_class.empty() ? "" : " class=\"" + cell.css_class + "\"")
           << ">" << cell.markup << "</" << tag << ">";
    }
    html << "</tr>\n";
  };
  std::ostringstream html;
  html << "<table" << (attributes.empty() ? "" : " " + attributes) << ">\n";
  std::vector<HtmlCell> header_cells;
  for (const std::string& name : header) header_cells.push_back({name, ""});
  write_row(html, header_cells, "th");
  for (const auto& row : rows) write_row(html, row, "td");
  if (!footer.empty()) write_row(html, footer, "th");
  html << "</table>\n";
  return html.str();
}

}  // namespace millplan::report
