#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the platform tests: the same cells as an openpyxl xlsx (parts named by
absolute path), a libxlsxwriter xlsx (through the small C program beside this script), a hand-made ods and a
csv; plus broken files. Run with /usr/bin/python3 (openpyxl) from this folder; needs gcc and libxlsxwriter-dev."""
import os
import re
import subprocess
import sys
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
# Sheet "Data"; None is an empty cell. Every loader must give back exactly these cells.
ROWS = [
    ["Height", "Weight", "Group"],
    [1.5, 60, "a"],
    [1.75, 72.5, "b"],
    [None, 80, "a b"],
    [-0.125, 1e-3, "x,y"],
]
HIDDEN = [["secret", 42]]


def path(name):
    return os.path.join(HERE, name)


def data_workbook(rows):
    """An openpyxl workbook whose first sheet, "Data", holds rows."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    for row in rows:
        ws.append(row)
    return wb


def write_openpyxl():
    wb = data_workbook(ROWS)
    hidden = wb.create_sheet("Hidden")
    for row in HIDDEN:
        hidden.append(row)
    hidden.sheet_state = "hidden"
    wb.create_sheet("Last")["A1"] = "end"
    wb.save(path("sheet_openpyxl.xlsx"))


# Labels with blank text cells, and a blank header over the values: every blank must read as an empty cell.
BLANK_LABELS = [["Group", ""]] + [[g, v] for g, v in zip(["p", "q", "", "r", "", "s", "p", "q"], [1, 2, 3, 4, 5, 6, 7, 8])]


def write_blank_labels():
    # openpyxl writes an empty text cell as an inline string without text.
    data_workbook(BLANK_LABELS).save(path("sheet_blank_labels.xlsx"))
    # The same cells with a shared-string table holding empty entries (<t/>), as other programs write them.
    with zipfile.ZipFile(path("sheet_blank_labels.xlsx")) as src:
        items = {n: src.read(n) for n in src.namelist()}
    sheet = items["xl/worksheets/sheet1.xml"].decode()
    strings = []

    def shared(match):
        text = match.group(2) or ""
        strings.append(text)
        return '<c r="%s" t="s"><v>%d</v></c>' % (match.group(1), len(strings) - 1)
    sheet = re.sub(r'<c r="([A-Z]+[0-9]+)" t="inlineStr">(?:<is><t>([^<]*)</t></is>)?</c>', shared, sheet)
    # C1: a formula whose cached result is the empty text.
    sheet = sheet.replace('</c></row>', '</c><c r="C1" t="str"><f>""&amp;""</f><v></v></c></row>', 1)
    items["xl/worksheets/sheet1.xml"] = sheet.encode()
    items["xl/sharedStrings.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
        % (len(strings), len(strings), "".join("<si><t>%s</t></si>" % t if t else "<si><t/></si>" for t in strings))).encode()
    rels = items["xl/_rels/workbook.xml.rels"].decode()
    items["xl/_rels/workbook.xml.rels"] = rels.replace("</Relationships>", (
        '<Relationship Id="rIdStrings" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'sharedStrings" Target="/xl/sharedStrings.xml"/></Relationships>')).encode()
    types = items["[Content_Types].xml"].decode()
    items["[Content_Types].xml"] = types.replace("</Types>", (
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.'
        'spreadsheetml.sharedStrings+xml"/></Types>')).encode()
    with zipfile.ZipFile(path("sheet_blank_shared.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in items.items():
            z.writestr(name, data)


def write_libxlsxwriter():
    exe = path("make_xlsxwriter_fixture")
    subprocess.check_call(["gcc", "-o", exe, path("make_xlsxwriter_fixture.c"), "-lxlsxwriter"])
    try:
        subprocess.check_call([exe, path("sheet_xlsxwriter.xlsx")])
    finally:
        os.remove(exe)


def ods_cell(v):
    if v is None:
        return "<table:table-cell/>"
    if isinstance(v, str):
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % v
    return '<table:table-cell office:value-type="float" office:value="%r"><text:p>%r</text:p></table:table-cell>' % (v, v)


def ods_table(name, rows, style):
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(ods_cell(v) for v in r) for r in rows)
    return '<table:table table:name="%s" table:style-name="%s">%s</table:table>' % (name, style, body)


def write_ods():
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s office:version="1.2">'
               '<office:automatic-styles>'
               '<style:style style:name="ta1" style:family="table"><style:table-properties table:display="true"/></style:style>'
               '<style:style style:name="ta2" style:family="table"><style:table-properties table:display="false"/></style:style>'
               '</office:automatic-styles><office:body><office:spreadsheet>%s%s%s</office:spreadsheet></office:body>'
               '</office:document-content>') % (
        ns, ods_table("Data", ROWS, "ta1"), ods_table("Hidden", HIDDEN, "ta2"), ods_table("Last", [["end"]], "ta1"))
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>')
    with zipfile.ZipFile(path("sheet_handmade.ods"), "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)
        z.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)


def write_csv():
    def text(v):
        if v is None:
            return ""
        if isinstance(v, str):
            return '"%s"' % v if "," in v else v
        return repr(v)
    with open(path("sheet_data.csv"), "w", newline="") as f:
        for r in ROWS:
            f.write(",".join(text(v) for v in r) + "\r\n")


def write_encoded_csv():
    # The same label as Windows programs save it (code page 1252) and as a UTF-8 file with a byte order mark.
    rows = "Gr\u00f6\u00dfe \u20ac,n\r\n1.5,2\r\n"
    with open(path("sheet_cp1252.csv"), "wb") as f:
        f.write(rows.encode("cp1252"))
    with open(path("sheet_bom.csv"), "wb") as f:
        f.write(rows.encode("utf-8-sig"))


def write_broken():
    open(path("sheet_empty.xlsx"), "wb").close()
    data = open(path("sheet_openpyxl.xlsx"), "rb").read()
    with open(path("sheet_truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])
    with open(path("sheet_not_a_sheet.xlsx"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + bytes(range(256)))
    with zipfile.ZipFile(path("sheet_plain.zip"), "w") as z:
        z.writestr("readme.txt", "no spreadsheet here")
    # A package whose first sheet's part is missing.
    with zipfile.ZipFile(path("sheet_openpyxl.xlsx")) as src, zipfile.ZipFile(path("sheet_no_part.xlsx"), "w") as z:
        for item in src.infolist():
            if item.filename != "xl/worksheets/sheet1.xml":
                z.writestr(item, src.read(item.filename))


# Inline strings as streaming writers write them, read beside liborcus: rich runs, escapes, an empty text, and
# rows and cells without an r attribute (each follows the one before). Enough rows that the sheet part is read in
# several pieces, so that cells fall across the pieces' ends.
INLINE_ROWS = 30000


def inline_label(i):
    return "label %d" % i


def write_inline_strings():
    def inline(text, ref=""):
        return '<c%s t="inlineStr"><is><t>%s</t></is></c>' % (' r="%s"' % ref if ref else "", text)

    rows = ['<row r="1">' + inline("Name", "A1")
            + '<c r="B1" t="inlineStr"><is><r><t>Va</t></r><r><rPr><b/></rPr><t xml:space="preserve">lue</t></r></is></c>'
            + inline("x &amp; y &lt;z&gt;_x000D_end", "C1") + "</row>"]
    rows.append('<row r="2">' + inline(inline_label(2), "A2") + '<c r="B2"><v>2</v></c>'
                + '<c r="C2" t="inlineStr"><is><t/></is></c></row>')
    for i in range(3, INLINE_ROWS + 1):
        rows.append("<row>" + inline(inline_label(i)) + "<c><v>%d</v></c></row>" % i)
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             + "".join(rows) + "</sheetData></worksheet>")
    # The package of the libxlsxwriter fixture (relative part names) with its first sheet replaced.
    with zipfile.ZipFile(path("sheet_xlsxwriter.xlsx")) as src, \
            zipfile.ZipFile(path("sheet_inline_strings.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for item in src.infolist():
            z.writestr(item.filename, sheet if item.filename == "xl/worksheets/sheet1.xml" else src.read(item.filename))


# Packages whose one damaged worksheet part comes after others: the middle part of the inline-string workbook (after
# its large first sheet) cut inside a quoted value, and the last part of the libxlsxwriter workbook cut inside a
# tag. Each must be refused naming that part.
def write_damaged_parts():
    for source, part, cut, name in [("sheet_inline_strings.xlsx", "xl/worksheets/sheet2.xml", '<c r="B', "sheet_damaged_middle.xlsx"),
                                    ("sheet_xlsxwriter.xlsx", "xl/worksheets/sheet3.xml", '<c r="A1" t="s"', "sheet_damaged_last.xlsx")]:
        with zipfile.ZipFile(path(source)) as src, zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            for item in src.infolist():
                data = src.read(item.filename)
                if item.filename == part:
                    data = data[: data.index(cut.encode()) + len(cut)]
                z.writestr(item.filename, data)


# Packages with an attribute value liborcus's parser reads past: a '&' that opens no reference closed inside the
# value (in the shared strings, with references further on, as the fuzzer found), and a '<' (in a worksheet part);
# and with character references liborcus's parser fails on: no number (&#x;, &#zz;, in text) or one too large (in
# an attribute value), also inside an inline-string cell. The ods one ends the process unchecked: liborcus parses
# content.xml on a thread of its own. And a declaration whose quoted value closes with the other quote mark
# (version='1.0"), which stops liborcus's parser on an assertion.
# Each must be refused naming the part.
def write_bad_attribute_values():
    for source, part, old, new, name in [
            ("sheet_xlsxwriter.xlsx", "xl/sharedStrings.xml", 'count="9"', 'count="9&><x/>" a="&#65;"', "sheet_bad_value_strings.xlsx"),
            ("sheet_xlsxwriter.xlsx", "xl/worksheets/sheet1.xml", '<c r="B1"', '<c r="B<1"', "sheet_bad_value_sheet.xlsx"),
            ("sheet_xlsxwriter.xlsx", "xl/sharedStrings.xml", '<t>Height</t>', '<t>Height&#x;</t>', "sheet_bad_reference_strings.xlsx"),
            ("sheet_xlsxwriter.xlsx", "xl/worksheets/sheet1.xml", '<v>1.5</v>', '<v>1.5&#zz;</v>', "sheet_bad_reference_sheet.xlsx"),
            ("sheet_handmade.ods", "content.xml", '<text:p>Height</text:p>', '<text:p>Height&#zz;</text:p>', "sheet_bad_reference.ods"),
            ("sheet_xlsxwriter.xlsx", "xl/worksheets/sheet1.xml", '<c r="B2"', '<c r="B2&#99999999999;"', "sheet_bad_number_sheet.xlsx"),
            ("sheet_xlsxwriter.xlsx", "xl/worksheets/sheet1.xml", '<c r="C2" t="s"><v>3</v></c>',
             '<c r="C2" t="inlineStr"><is><t>a&#zz;</t></is></c>', "sheet_bad_reference_inline.xlsx"),
            ("sheet_xlsxwriter.xlsx", "xl/worksheets/sheet1.xml", '<c r="C2" t="s"><v>3</v></c>',
             '<c r="C2" t="inlineStr"><is><t a="&b">a</t></is></c><c r="D2"><f>"&amp;"</f><v>0</v></c>',
             "sheet_bad_value_inline.xlsx"),
            ("sheet_xlsxwriter.xlsx", "xl/sharedStrings.xml", 'version="1.0"', "version='1.0\"",
             "sheet_bad_declaration_strings.xlsx"),
            ("sheet_xlsxwriter.xlsx", "xl/worksheets/sheet1.xml", 'version="1.0"', "version='1.0\"",
             "sheet_bad_declaration_sheet.xlsx")]:
        with zipfile.ZipFile(path(source)) as src, zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            for item in src.infolist():
                data = src.read(item.filename)
                if item.filename == part:
                    data = data.replace(old.encode(), new.encode(), 1)
                z.writestr(item, data)  # as the source stored it: an ods keeps its mimetype uncompressed


# An ods with rows stored once for several (table:number-rows-repeated): X = 1, 1, 1, 3, 3, then a blank row
# repeated to the sheet's end, as office programs close a table.
def write_repeated_rows():
    def cells(*values):
        return "".join(ods_cell(v) for v in values)
    body = ('<table:table-row>%s</table:table-row>' % cells("X", "Y")
            + '<table:table-row table:number-rows-repeated="3">%s</table:table-row>' % cells(1, "a")
            + '<table:table-row table:number-rows-repeated="2">%s</table:table-row>' % cells(3, "b")
            + '<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>')
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
    content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s office:version="1.2"><office:body>'
               '<office:spreadsheet><table:table table:name="Data">%s</table:table>'
               '<table:table table:name="Next"><table:table-row table:number-rows-repeated="2">%s</table:table-row>'
               '</table:table></office:spreadsheet></office:body></office:document-content>') % (ns, body, cells(7))
    with zipfile.ZipFile(path("sheet_repeated_rows.ods"), "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr("content.xml", content, zipfile.ZIP_DEFLATED)


# Packages whose directory claims parts that expand far past their stored size: the loader must refuse them from
# the directory alone, so the stored data is a few bytes and the sizes are what the directory says. One part of
# 2.5 GB stored in 2.5 MB, its sizes in zip64 form (as Python's zipfile writes a part that large); 200 parts of
# 16 MB, each stored in 16 KB (3.2 GB in all).
def write_directory_bombs():
    import struct
    import zlib

    def package(name, parts):
        local, central = b"", b""
        for part, stored, expanded, zip64 in parts:
            data = zlib.compress(b"\0" * 64)[2:-4] if expanded else part.encode()
            nm = part.encode() if expanded else b"mimetype"
            method = 8 if expanded else 0
            if not expanded:
                stored = expanded = len(data)
            crc = zlib.crc32(b"\0" * 64) if method else zlib.crc32(data)
            small_stored, small_expanded = (0xFFFFFFFF, 0xFFFFFFFF) if zip64 else (stored, expanded)
            extra = struct.pack("<HHQQ", 1, 16, expanded, stored) if zip64 else b""
            offset = len(local)
            local += struct.pack("<IHHHHHIIIHH", 0x04034b50, 45 if zip64 else 20, 0, method, 0, 0x21, crc,
                                 small_stored, small_expanded, len(nm), len(extra)) + nm + extra + data
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 45 if zip64 else 20, 45 if zip64 else 20, 0,
                                   method, 0, 0x21, crc, small_stored, small_expanded, len(nm), len(extra), 0, 0, 0,
                                   0, offset) + nm + extra
        count = len(parts)
        end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, count, count, len(central), len(local), 0)
        with open(path(name), "wb") as f:
            f.write(local + central + end)

    mimetype = ("application/vnd.oasis.opendocument.spreadsheet", 0, 0, False)
    package("bomb_zip64.ods", [mimetype, ("content.xml", 2500 << 10, 2500 << 20, True)])
    package("bomb_parts.ods", [mimetype] + [("part%d.xml" % i, 16 << 10, 16 << 20, False) for i in range(200)])


if __name__ == "__main__":
    if sys.argv[1:] == ["repeated-rows"]:  # only the ods of repeated rows
        write_repeated_rows()
        sys.exit()
    if sys.argv[1:] == ["directory-bombs"]:  # only the packages whose directory claims a bomb
        write_directory_bombs()
        sys.exit()
    if sys.argv[1:] == ["blank-labels"]:  # only the blank-label workbooks
        write_blank_labels()
        sys.exit()
    if sys.argv[1:] == ["inline-strings"]:  # only the inline-string workbook
        write_inline_strings()
        sys.exit()
    if sys.argv[1:] == ["damaged-parts"]:  # only the workbooks with a damaged worksheet part
        write_damaged_parts()
        sys.exit()
    if sys.argv[1:] == ["bad-values"]:  # only the workbooks with a malformed attribute value
        write_bad_attribute_values()
        sys.exit()
    write_openpyxl()
    write_blank_labels()
    write_libxlsxwriter()
    write_ods()
    write_csv()
    write_encoded_csv()
    write_broken()
    write_inline_strings()
    write_damaged_parts()
    write_bad_attribute_values()
    write_repeated_rows()
    write_directory_bombs()
