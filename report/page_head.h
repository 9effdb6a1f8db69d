// The head of every page millplan writes (the drawings' index, the comparison
// of the methods, the production plan): one document type, language,
// character set and base style, so the pages look alike and stay so.
#pragma once

#include <string>

namespace millplan::report {

// The rules of a page's text: its font, margins and colour.
std::string PageBodyStyle();

// The rules of a page's tables, cells `cell_padding` wide at the sides
// (a CSS length, such as "0.7em").
std::string PageTableStyle(const std::string& cell_padding);

// Everything before the page's first heading: the document type, the head
// with the title (escaped) and the style sheet `style` (CSS, as given), and
// the opening body tag.
std::string PageHead(const std::string& title, const std::string& style);

}  // namespace millplan::report
