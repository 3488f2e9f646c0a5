#!/usr/bin/env python3
# Makes the lists that a spreadsheet program saves: each sheet below is written as a flat
# OpenDocument file, then LibreOffice Calc, run headless, saves it as .xlsx and as CSV. The
# files it saves are kept beside this script; the tests read those, never LibreOffice.
# Run again only to change them: python3 make_calc_lists.py
import os, subprocess, tempfile
from xml.sax.saxutils import escape

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N1"><number:scientific-number number:decimal-places="5"
   number:min-integer-digits="1" number:min-exponent-digits="2"/></number:number-style>
  <style:style style:name="sci" style:family="table-cell" style:data-style-name="N1"/>
  <number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text>
   <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>
  </number:date-style>
  <style:style style:name="date" style:family="table-cell" style:data-style-name="N2"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
"""

def cell(value):
    # str: a text cell; int or float: a number cell; ("sci", n): a number shown in scientific
    # notation; ("date", "2024-01-02"): a date cell.
    if isinstance(value, tuple) and value[0] == "sci":
        return '<table:table-cell table:style-name="sci" office:value-type="float" office:value="%s"/>' % value[1]
    if isinstance(value, tuple) and value[0] == "date":
        return ('<table:table-cell table:style-name="date" office:value-type="date" office:date-value="%s">'
                '<text:p>%s</text:p></table:table-cell>' % (value[1], value[1]))
    if isinstance(value, (int, float)):
        return '<table:table-cell office:value-type="float" office:value="%s"/>' % value
    return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(value)

def document(sheets):
    body = ""
    for name, rows in sheets:
        body += '<table:table table:name="%s">' % escape(name)
        for row in rows:
            body += "<table:table-row>" + "".join(cell(v) for v in row) + "</table:table-row>"
        body += "</table:table>"
    return HEAD + body + "</office:spreadsheet></office:body></office:document>\n"

HEADER = ["main.account", "main.password", "gps.phone", "gps.terminalId"]
LISTS = {
    # Accounts as text with leading zeros, and as whole numbers; a password a number; a
    # second sheet for --sheet.
    "calc-good": [("号码", [HEADER,
                            ["0012345678", "pw 1", 13800000001, "T001"],
                            [13800000002, "密码", "013800000002", "T002"],
                            ["张三", 1234, 13800000003, "T003"]]),
                  ("more", [HEADER, ["2001", "p", 13900000001, "T201"]])],
    # An account shown in scientific notation: the CSV holds what the cell shows.
    "calc-scientific": [("Sheet1", [HEADER,
                                    ["1001", "p1", 13800000001, "T001"],
                                    [("sci", 13800100000), "p2", 13800000002, "T002"]])],
    # Terminal IDs of six digits kept as text, and one a number that lost its zeros.
    "calc-zeros": [("Sheet1", [HEADER,
                               ["1001", "p1", 13800000001, "000101"],
                               ["1002", "p2", 13800000002, "000102"],
                               ["1003", "p3", 13800000003, 103]])],
    # More digits than a number cell holds.
    "calc-long": [("Sheet1", [["main.account", "main.password"],
                              ["1001", "p1"],
                              [1234567890123456789, "p2"]])],
    # A password the spreadsheet took for a date.
    "calc-date": [("Sheet1", [["main.account", "main.password"],
                              ["1001", ("date", "2024-01-02")]])],
}
CSV_FILTERS = {
    "": "44,34,76,1,,0,false,true,true",        # UTF-8, commas, cells as shown
    "-semicolon": "59,34,76,1,,0,false,true,true",  # where the decimal mark is a comma
    "-unicode": "9,34,65535,1,,0,false,true,true",  # "Unicode text": UTF-16, tabs
}
here = os.path.dirname(os.path.abspath(__file__))
with tempfile.TemporaryDirectory() as work:
    for name, sheets in LISTS.items():
        source = os.path.join(work, name + ".fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(document(sheets))
        subprocess.run(["soffice", "--headless", "--convert-to", "xlsx", "--outdir", here, source], check=True)
        for suffix, options in CSV_FILTERS.items():
            if suffix and name != "calc-good":
                continue
            out = os.path.join(work, "csv")
            subprocess.run(["soffice", "--headless", "--convert-to",
                            "csv:Text - txt - csv (StarCalc):" + options, "--outdir", out, source], check=True)
            os.replace(os.path.join(out, name + ".csv"), os.path.join(here, name + suffix + ".csv"))
