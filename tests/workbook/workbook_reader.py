#!/usr/bin/env python3
"""Reads an .xlsx workbook with openpyxl, as the tests see it.

read(path) gives per sheet, in order: its name, the cell the panes are frozen
at ("A3": the title and header rows stay in view), the width of each column
and the height of each row (by number from 1) that has one, how it prints ("print": paper, orientation, pages wide and long, the
rows and columns repeated on every page, the page header's left and right and
the footer's centre), and every cell as {"value": cached value, "formula":
text or None, "bold": bool, "wrap": bool, "format": number format}; an empty
cell is None. Run as a program it prints that as JSON.
"""
import json
import sys

import openpyxl


def read(path):
    formulas = openpyxl.load_workbook(path, data_only=False)
    values = openpyxl.load_workbook(path, data_only=True)
    sheets = []
    for sheet in formulas.worksheets:
        cached = values[sheet.title]
        cells = []
        for row in sheet.iter_rows():
            line = []
            for cell in row:
                if cell.value is None:
                    line.append(None)
                    continue
                formula = cell.value if cell.data_type == "f" else None
                line.append({"value": cached[cell.coordinate].value, "formula": formula,
                             "bold": bool(cell.font and cell.font.b),
                             "wrap": bool(cell.alignment and cell.alignment.wrap_text),
                             "format": cell.number_format})
            cells.append(line)
        widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items()
                  if dim.width}
        setup = sheet.page_setup
        fit = sheet.sheet_properties.pageSetUpPr
        printed = {"paper": setup.paperSize and int(setup.paperSize),
                   "orientation": setup.orientation,
                   "fit": bool(fit and fit.fitToPage),
                   # Left out of the file, a fit is one page: the format's default.
                   "wide": 1 if setup.fitToWidth is None else setup.fitToWidth,
                   "long": 1 if setup.fitToHeight is None else setup.fitToHeight,
                   "rows": sheet.print_title_rows, "columns": sheet.print_title_cols,
                   "header": [sheet.oddHeader.left.text, sheet.oddHeader.right.text],
                   "footer": sheet.oddFooter.center.text}
        heights = {str(number): dim.height for number, dim in sheet.row_dimensions.items()
                   if dim.height}
        sheets.append({"name": sheet.title, "freeze": sheet.freeze_panes, "widths": widths,
                       "heights": heights, "print": printed, "cells": cells})
    return sheets


if __name__ == "__main__":
    json.dump(read(sys.argv[1]), sys.stdout, ensure_ascii=False)
