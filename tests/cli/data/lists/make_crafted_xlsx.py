#!/usr/bin/env python3
# Makes crafted.xlsx: a workbook of the cells other programs write and a spreadsheet program
# seldom saves, one sheet each: inline text and a formula's saved text (read), a formula never
# computed, a TRUE/FALSE cell and an error (each refused). Run again only to change it.
import os, zipfile

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
RNS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'

def text(ref, value):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, value)

HEADER = '<row r="1">%s%s</row>' % (text("A1", "main.account"), text("B1", "main.password"))
SHEETS = {
    "inline": HEADER + '<row r="2">%s%s</row>' % (text("A2", "1001"), '<c r="B2" t="str"><f>"p"&amp;"1"</f><v>p1</v></c>')
              + '<row r="4"><c r="A4"><v>1002</v></c><c r="B4" t="inlineStr"><is><r><t>p</t></r><r><t>2</t></r></is></c></row>',
    "uncomputed": HEADER + '<row r="2">%s<c r="B2"><f>1+1</f></c></row>' % text("A2", "1001"),
    "boolean": HEADER + '<row r="2">%s<c r="B2" t="b"><v>1</v></c></row>' % text("A2", "1001"),
    "error": HEADER + '<row r="2"><c r="A2" t="e"><v>#N/A</v></c>%s</row>' % text("B2", "p"),
}
files = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1)
              for i in range(len(SHEETS))) + '</Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?><workbook %s %s><sheets>%s</sheets></workbook>' % (
        NS, RNS, "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i + 1, i + 1) for i, name in enumerate(SHEETS))),
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    + "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet%d.xml"/>' % (i + 1, i + 1)
              for i in range(len(SHEETS))) + '</Relationships>',
}
for i, rows in enumerate(SHEETS.values()):
    files["xl/worksheets/sheet%d.xml" % (i + 1)] = '<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>%s</sheetData></worksheet>' % (NS, rows)
here = os.path.dirname(os.path.abspath(__file__))
with zipfile.ZipFile(os.path.join(here, "crafted.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, content in files.items():
        z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), content, zipfile.ZIP_DEFLATED)
