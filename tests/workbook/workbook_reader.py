#!/usr/bin/env python3
"""Reads an .xlsx workbook with openpyxl, as the tests see it.

read(path) gives per sheet, in order: its name, the cell the panes are frozen
at ("A2": the header row stays in view), the width of each column that has
one, and every cell as {"value": cached value, "formula": text or None,
"bold": bool, "format": number format}; an empty cell is None. Run as a program it prints that as JSON.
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
                             "format": cell.number_format})
            cells.append(line)
        widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items()
                  if dim.width}
        sheets.append({"name": sheet.title, "freeze": sheet.freeze_panes, "widths": widths,
                       "cells": cells})
    return sheets


if __name__ == "__main__":
    json.dump(read(sys.argv[1]), sys.stdout, ensure_ascii=False)
