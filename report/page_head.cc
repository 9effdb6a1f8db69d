#include "report/page_head.h"

#include "report/text_format.h"

namespace millplan::report {

std::string PageBodyStyle() {
  return "body { font-family: \"DejaVu Sans\", Arial, sans-serif; margin: 1.5em; color: #222; }\n";
}

std::string PageTableStyle(const std::string& cell_padding) {
  return "table { border-collapse: collapse; margin: 0.5em 0 1em; }\n"
         "th, td { padding: 0.2em " +
         cell_padding +
         "; text-align: right; border-bottom: 1px solid #e4e4e4; }\n"
         "th { background: #f3f3f3; }\n";
}

std::string PageHead(const std::string& title, const std::string& style) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         EscapeMarkup(title) + "</title>\n<style>" + style + "</style>\n</head>\n<body>\n";
}

}  // namespace millplan::report
