#!/usr/bin/python3
"""Writes sheet_office.xlsx and sheet_office.ods, the loader fixtures saved by an office suite: numeric, text,
error, Boolean and empty-text formula results with their cached values, dates and times, and texts that need
escaping. The sheet is written as a flat ODF document and converted by LibreOffice (soffice --headless, only
needed to remake the files). LibreOffice writes a character above U+007F as it is and a carriage return as
&#13;, and writes each formula of a column on its own; other programs write the same texts as &#x263A; and
_x000D_ and a column filled down as one shared formula. The xlsx is then rewritten to hold those forms too, which
mean the same cells (tests/reference/loader_openpyxl.py prints them as openpyxl reads the xlsx). The ods is
LibreOffice's as it stands, with its automatic styles (cell, row and number-format styles): the loader must read
past them.

Run with /usr/bin/python3 from this folder."""
import os
import re
import shutil
import subprocess
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))

STYLES = """<office:automatic-styles>
 <number:date-style style:name="D1"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:time-style style:name="T1"><number:hours number:style="long"/><number:text>:</number:text>
  <number:minutes number:style="long"/><number:text>:</number:text><number:seconds number:style="long"/>
 </number:time-style>
 <number:date-style style:name="DT1"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>
  <number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>
  <number:minutes number:style="long"/></number:date-style>
 <style:style style:name="cd" style:family="table-cell" style:data-style-name="D1"/>
 <style:style style:name="ct" style:family="table-cell" style:data-style-name="T1"/>
 <style:style style:name="cdt" style:family="table-cell" style:data-style-name="DT1"/>
</office:automatic-styles>"""

HEAD = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
"""


def num(v):
    return f'<table:table-cell office:value-type="float" office:value="{v}"/>'


def txt(s):
    return f'<table:table-cell office:value-type="string"><text:p>{s}</text:p></table:table-cell>'


def fml(f):
    f = f.replace('"', "&quot;").replace(">", "&gt;")
    return f'<table:table-cell table:formula="of:={f}"/>'


def when(kind, value):
    style, attr = {"date": ("cd", "date"), "datetime": ("cdt", "date"), "time": ("ct", "time")}[kind]
    return (f'<table:table-cell table:style-name="{style}" office:value-type="{attr}" '
            f'office:{attr}-value="{value}"/>')


# Sheet "Data", A1:F6. Column B is A times ten filled down; row 6 holds equal neighbours, which an ods stores as
# one repeated cell.
ROWS = [
    [txt("Value"), txt("Tenfold"), txt("Label"), txt("When"), txt("Escapes"), txt("Sum")],
    [num(1.5), fml("[.A2]*10"), fml('IF([.A2]>1;"big";"small")'), when("date", "2024-02-29"),
     txt("Tom &amp; Jerry"), fml("SUM([.A2:.A5])")],
    [num(-2), fml("[.A3]*10"), fml('IF([.A3]>1;"big";"small")'), when("date", "1900-03-01"),
     txt("smile &#x263A;"), fml("[.A3]/0")],
    [num(0.25), fml("[.A4]*10"), fml('CONCATENATE("x";[.A4])'), when("time", "PT13H30M15S"),
     txt("line&#13;break"), fml("[.A2]>0")],
    [num(4), fml("[.A5]*10"), fml('""'), when("datetime", "1999-12-31T18:00:00"), txt("_x0041_ stays"),
     txt("end")],
    [num(7), num(7), txt("same"), txt("same")],
]


def write_flat(path):
    rows = "\n".join("<table:table-row>" + "".join(r) + "</table:table-row>" for r in ROWS)
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEAD + STYLES + '<office:body><office:spreadsheet><table:table table:name="Data">\n' + rows +
                "\n</table:table></office:spreadsheet></office:body></office:document>\n")


def convert(flat, fmt, folder):
    env = dict(os.environ, HOME=folder)  # a profile of its own, away from the user's
    subprocess.run(["soffice", "--headless", "--convert-to", fmt, "--outdir", folder, flat], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    return os.path.join(folder, "sheet_office." + fmt)


def shared_formula(sheet):
    """Column B as one shared formula: B2 holds it for B2:B5, B3:B5 refer to it, each keeping its cached value."""
    sheet, n = re.subn(r'(<c r="B2"[^>]*>)<f aca="false">A2\*10</f>',
                       r'\1<f t="shared" ref="B2:B5" si="0">A2*10</f>', sheet)
    assert n == 1
    for r in (3, 4, 5):
        sheet, n = re.subn(rf'(<c r="B{r}"[^>]*>)<f aca="false">A{r}\*10</f>', r'\1<f t="shared" si="0"/>', sheet)
        assert n == 1
    return sheet



def rewrite_xlsx(path):
    with zipfile.ZipFile(path) as z:
        parts = [(i, z.read(i.filename)) for i in z.infolist()]
    out = path + ".tmp"
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == "xl/sharedStrings.xml":
                text = data.decode("utf-8")
                assert "\u263a" in text and "&#13;" in text and "_x005F_x0041_" in text
                data = text.replace("\u263a", "&#x263A;").replace("&#13;", "_x000D_").encode("utf-8")
            elif info.filename == "xl/worksheets/sheet1.xml":
                data = shared_formula(data.decode("utf-8")).encode("utf-8")
            z.writestr(info, data)
    os.replace(out, path)


def main():
    folder = tempfile.mkdtemp()
    try:
        flat = os.path.join(folder, "sheet_office.fods")
        write_flat(flat)
        xlsx = convert(flat, "xlsx", folder)
        ods = convert(flat, "ods", folder)
        rewrite_xlsx(xlsx)
        shutil.copy(xlsx, os.path.join(HERE, "sheet_office.xlsx"))
        shutil.copy(ods, os.path.join(HERE, "sheet_office.ods"))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
