#!/usr/bin/python3
# Writes names.xlsx, a one-sheet Excel 2007 workbook of product names in
# several scripts, for the print tests of text beyond Windows-1252. Needs
# nothing but Python; run it from this folder only to remake the file.
import zipfile
from xml.sax.saxutils import escape

NAMES = ["Łódź Gdańsk", "Ελληνικά", "Жёлтый сыр", "Čeština", "Crème brûlée 5 €", "Straße"]

def cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(text))

rows = ['<row r="1">%s</row>' % cell("A1", "Name")]
for i, name in enumerate(NAMES, start=2):
    rows.append('<row r="%d">%s</row>' % (i, cell("A%d" % i, name)))

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
parts = {
    "[Content_Types].xml":
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>' % REL,
    "xl/workbook.xml":
        '<workbook xmlns="%s" xmlns:r="%s"><sheets>'
        '<sheet name="Names" sheetId="1" r:id="rId1"/></sheets></workbook>' % (MAIN, REL),
    "xl/_rels/workbook.xml.rels":
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '</Relationships>' % REL,
    "xl/worksheets/sheet1.xml":
        '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, "".join(rows)),
}
with zipfile.ZipFile("names.xlsx", "w", zipfile.ZIP_DEFLATED) as book:
    for name, text in parts.items():
        info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        book.writestr(info, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + text)
