#!/usr/bin/env python3
"""Writes the workbook fixtures of this folder: workbooks as other programs write them (comments,
CDATA, ISO dates, backslashed part names, the 1904 date system, Excel 5/95 files in a code page,
password-protected files) and a damaged one. Standard library only; the output is the same byte for
byte on every run. Usage: make_workbooks.py [FOLDER] (default: the folder of this script)."""
import os
import struct
import sys
import zipfile

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))

NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
NS_R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
PKG = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# ---- .xlsx ----

def content_types():
    ml = "application/vnd.openxmlformats-officedocument.spreadsheetml."
    over = [("workbook", "sheet.main"), ("worksheets/sheet1", "worksheet"), ("sharedStrings", "sharedStrings"),
            ("styles", "styles")]
    return (DECL + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>' +
            "".join(f'<Override PartName="/xl/{p}.xml" ContentType="{ml}{t}+xml"/>' for p, t in over) + '</Types>')


def xlsx(name, sheet_rows, shared=None, styles=None, workbook_pr="", sep="/", comment=None, crc_of=None):
    """A workbook of one sheet. `sheet_rows` is the inside of sheetData; `shared` the inside of sst;
    `styles` the inside of styleSheet; `comment` a comment put before every part's root and inside
    its relationships; `crc_of` a part whose stored checksum is then spoilt."""
    c = f"<!--{comment}-->\n" if comment else ""
    cr = f"<!--{comment}-->" if comment else ""
    pi = '<?mso-application progid="Excel.Sheet"?>\n' if comment else ""
    rels = [f'<Relationship Id="rId1" Type="{REL}worksheet" Target="worksheets/sheet1.xml"/>']
    if shared is not None:
        rels.append(f'<Relationship Id="rId2" Type="{REL}sharedStrings" Target="sharedStrings.xml"/>')
    if styles is not None:
        rels.append(f'<Relationship Id="rId3" Type="{REL}styles" Target="styles.xml"/>')
    parts = [
        ("[Content_Types].xml", content_types()),
        ("_rels/.rels", DECL + c + f'<Relationships {PKG}>{cr}<Relationship Id="rId1" Type="{REL}officeDocument" '
                        'Target="xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml", DECL + pi + c + f'<workbook {NS} {NS_R}>{cr}{workbook_pr}<sheets>{cr}'
                            '<sheet name="Planilha1" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", DECL + c + f'<Relationships {PKG}>{cr}' + "".join(rels) + "</Relationships>"),
        ("xl/worksheets/sheet1.xml", DECL + c + f'<worksheet {NS}>{cr}<sheetData>{sheet_rows}</sheetData>{cr}</worksheet>\n' + c),
    ]
    if shared is not None:
        parts.append(("xl/sharedStrings.xml", DECL + c + f'<sst {NS}>{cr}{shared}</sst>'))
    if styles is not None:
        parts.append(("xl/styles.xml", DECL + c + f'<styleSheet {NS}>{cr}{styles}</styleSheet>'))
    path = os.path.join(OUT, name)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts:
            info = zipfile.ZipInfo(part.replace("/", sep) if part.startswith("xl/") else part, (1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            z.writestr(info, text.encode("utf-8"))
    if crc_of:
        spoil_crc(path, crc_of)


def spoil_crc(path, part):
    """Flips the checksum of `part` in its local header and in the central directory alike, so
    that only reading the part to its end shows the damage."""
    data = bytearray(open(path, "rb").read())
    name = part.encode()
    at = 0
    while True:
        at = data.find(name, at)
        if at < 0:
            break
        if data[at - 30:at - 26] == b"PK\x03\x04":
            data[at - 30 + 14] ^= 0xFF
        elif data[at - 46:at - 42] == b"PK\x01\x02":
            data[at - 46 + 16] ^= 0xFF
        at += len(name)
    open(path, "wb").write(data)


def row(r, cells):
    return f'<row r="{r}">{cells}</row>'


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


DATE_STYLES = ('<numFmts count="2"><numFmt numFmtId="164" formatCode="hh:mm"/>'
               '<numFmt numFmtId="165" formatCode="dd/mm/yyyy hh:mm"/></numFmts>'
               '<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs>')


def xlsx_fixtures():
    # Comments and processing instructions in every part, around and inside the root.
    xlsx("comments.xlsx",
         row(1, '<!-- linha 1 --><c r="A1" t="s"><!-- antes do valor --><v>0</v></c>'
                '<?relatorio linha="1"?><c r="B1"><v>42</v></c>') +
         row(2, inline("A2", "fim <!-- isto não é comentário: o texto segue --> ok".replace("<", "&lt;"))),
         shared='<si><t>Código</t></si><!-- fim da tabela -->',
         styles='<cellXfs count="1"><!-- estilo padrão --><xf numFmtId="0"/></cellXfs>',
         comment=" gerado por Relatorios 4.2 - não editar ")
    # CDATA sections in inline strings and shared texts.
    xlsx("cdata.xlsx",
         row(1, '<c r="A1" t="inlineStr"><is><t><![CDATA[P001 <parafuso> & porca]]></t></is></c>'
                '<c r="B1" t="inlineStr"><is><t>a<![CDATA[ ]]]]><![CDATA[>c]]></t></is></c>'
                '<c r="C1" t="inlineStr"><is><t>d<![CDATA[]]>e</t></is></c>') +
         row(2, '<c r="A2" t="s"><v>0</v></c><c r="B2" t="inlineStr"><is><r><t><![CDATA[rico ]]></t></r>'
                '<r><t><![CDATA[e junto]]></t></r></is></c>'),
         shared='<si><t><![CDATA[Ação "1" <b>]]></t></si>')
    # Shared-text cells without an index: empty cells.
    xlsx("empty-shared.xlsx",
         row(1, '<c r="A1" t="s"><v/></c><c r="B1" t="s"><v></v></c><c r="C1" t="s"/><c r="D1" t="s"><v> </v></c>'
                '<c r="E1" t="s"><v>0</v></c>'),
         shared='<si><t>texto</t></si>')
    # ISO 8601 cells (type "d"): dates, date-times, times; styled and not.
    xlsx("iso-dates.xlsx",
         row(1, '<c r="A1" t="d"><v>2021-01-01</v></c><c r="B1" t="d"><v>2021-01-01T10:00:00</v></c>'
                '<c r="C1" t="d"><v>10:10:10</v></c><c r="D1" t="d" s="2"><v>10:10:10</v></c>') +
         row(2, '<c r="A2" t="d"><v>2024-03-05T18:30:00.000Z</v></c><c r="B2" t="d" s="1"><v>2024-02-29T23:59:59</v></c>'
                '<c r="C2" t="d"><v>T06:00</v></c><c r="D2" t="d" s="3"><v>2024-03-05T06:00:00+03:00</v></c>'),
         styles=DATE_STYLES)
    # Part names written with backslashes.
    xlsx("backslashes.xlsx", row(1, inline("A1", "barras invertidas") + '<c r="B1" t="s"><v>0</v></c>'),
         shared="<si><t>tabela</t></si>", styles='<cellXfs count="1"><xf numFmtId="0"/></cellXfs>', sep="\\")
    # The 1904 date system: a date, a date-time, a time, a plain number, an ISO date.
    xlsx("date1904.xlsx",
         row(1, '<c r="A1" s="1"><v>43894</v></c><c r="B1" s="3"><v>43894.75</v></c><c r="C1" s="2"><v>0.5</v></c>'
                '<c r="D1"><v>42</v></c><c r="E1" t="d"><v>2024-03-05</v></c>'),
         styles=DATE_STYLES, workbook_pr='<workbookPr date1904="1"/>')
    # A worksheet part whose stored checksum does not match its bytes.
    xlsx("bad-crc.xlsx", row(1, inline("A1", "P001") + '<c r="B1"><v>1</v></c>'), crc_of="xl/worksheets/sheet1.xml")
    xlsx("bad-crc-shared.xlsx", row(1, '<c r="A1" t="s"><v>0</v></c>'), shared="<si><t>P001</t></si>",
         crc_of="xl/sharedStrings.xml")


# ---- compound files (.xls) ----

FREE, END, FAT_SECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD


def compound(streams):
    """A compound file (version 3, 512-byte sectors) holding `streams` [(name, bytes)] in its root;
    each stream is padded to 4,096 bytes at least, so that none goes to the mini stream."""
    sector = 512
    bodies = []
    for name, data in streams:
        data = data + b"\0" * max(0, 4096 - len(data))
        data = data + b"\0" * (-len(data) % sector)
        bodies.append((name, data))
    dir_sectors = (len(bodies) + 1 + 3) // 4
    data_sectors = sum(len(d) // sector for _, d in bodies)
    fat_sectors = 1
    while fat_sectors * 128 < fat_sectors + dir_sectors + data_sectors:
        fat_sectors += 1
    fat = [FAT_SECT] * fat_sectors
    first_dir = len(fat)
    fat += [first_dir + i + 1 for i in range(dir_sectors - 1)] + [END]
    starts = []
    for _, d in bodies:
        n = len(d) // sector
        starts.append(len(fat))
        fat += [len(fat) + i + 1 for i in range(n - 1)] + [END]
    fat += [FREE] * (fat_sectors * 128 - len(fat))

    def entry(name, kind, start, size, child=FREE, right=FREE):
        n = name.encode("utf-16-le") + b"\0\0"
        return (n.ljust(64, b"\0") + struct.pack("<HBB", len(n), kind, 1) + struct.pack("<III", FREE, right, child) +
                b"\0" * 16 + b"\0" * 4 + b"\0" * 16 + struct.pack("<III", start, size, 0))

    directory = entry("Root Entry", 5, END, 0, child=1)
    for i, ((name, _), start) in enumerate(zip(bodies, starts)):
        real = len(dict(streams)[name])
        directory += entry(name, 2, start, max(real, 4096), right=i + 2 if i + 1 < len(bodies) else FREE)
    directory = directory.ljust(dir_sectors * sector, b"\0")
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) +
              b"\0" * 6 + struct.pack("<IIIIIIIII", 0, fat_sectors, first_dir, 0, 4096, END, 0, END, 0))
    difat = list(range(fat_sectors)) + [FREE] * (109 - fat_sectors)
    header += struct.pack("<109I", *difat)
    fat_bytes = struct.pack(f"<{len(fat)}I", *fat)
    return header + fat_bytes + directory + b"".join(d for _, d in bodies)


def rec(kind, body=b""):
    return struct.pack("<HH", kind, len(body)) + body


BOF, EOF, CODEPAGE, DATEMODE, BOUNDSHEET, FORMAT, XF, SST, FILEPASS = (
    0x0809, 0x000A, 0x0042, 0x0022, 0x0085, 0x041E, 0x00E0, 0x00FC, 0x002F)
NUMBER, LABEL, LABELSST, RSTRING, FORMULA, STRING, BOOLERR = 0x0203, 0x0204, 0x00FD, 0x00D6, 0x0006, 0x0207, 0x0205


def biff8_text(text, count_bytes=2):
    """A BIFF8 string: its character count, the flags byte and its characters (Latin-1 or UTF-16)."""
    try:
        raw, flags = text.encode("latin-1"), 0
    except UnicodeEncodeError:
        raw, flags = text.encode("utf-16-le"), 1
    count = struct.pack("<B" if count_bytes == 1 else "<H", len(text))
    return count + bytes([flags]) + raw


def biff_stream(version, globals_records, sheet_records, sheet_name="Planilha1", after=()):
    """A workbook stream of one worksheet: BOF, the globals, BOUNDSHEET, `after` (the shared texts),
    EOF, then the sheet."""
    vers = 0x0600 if version == 8 else 0x0500
    bof = lambda dt: rec(BOF, struct.pack("<HHHH", vers, dt, 0x0DBB, 0x07CC) + (b"\0" * 8 if version == 8 else b""))
    name = biff8_text(sheet_name, 1) if version == 8 else bytes([len(sheet_name)]) + sheet_name.encode("cp1252")
    head = bof(0x0005) + b"".join(globals_records)
    tail = b"".join(after) + rec(EOF)
    offset = len(head) + len(rec(BOUNDSHEET, b"\0" * 6 + name)) + len(tail)
    return (head + rec(BOUNDSHEET, struct.pack("<IBB", offset, 0, 0) + name) + tail +
            bof(0x0010) + b"".join(sheet_records) + rec(EOF))


def cell(r, c, xf=0):
    return struct.pack("<HHH", r - 1, c - 1, xf)


def xf_records(version, formats):
    """Cell styles: 0 General, then one per format index in `formats`."""
    size = 20 if version == 8 else 16
    return [rec(XF, struct.pack("<HH", 0, f).ljust(size, b"\0")) for f in [0] + formats]


def biff5_fixtures():
    # Excel 5.0/95 in Windows-1252: byte strings in LABEL and RSTRING cells, numbers, a date, a
    # formula with a text result, a custom number format.
    def label(r, c, text, codepage):
        raw = text.encode(codepage)
        return rec(LABEL, cell(r, c) + struct.pack("<H", len(raw)) + raw)

    def rstring(r, c, text, codepage):
        raw = text.encode(codepage)
        return rec(RSTRING, cell(r, c) + struct.pack("<H", len(raw)) + raw + bytes([1]) + struct.pack("<BB", 0, 0))

    def fmt5(index, code):
        return rec(FORMAT, struct.pack("<HB", index, len(code)) + code.encode("cp1252"))

    def book(name, codepage_id, codepage, texts, extra_globals=()):
        g = [rec(CODEPAGE, struct.pack("<H", codepage_id)), *extra_globals, fmt5(164, "0000\\.00\\.00")]
        g += xf_records(5, [14, 164])
        s = [label(1, 1, texts[0], codepage), rstring(1, 2, texts[1], codepage),
             rec(NUMBER, cell(2, 1) + struct.pack("<d", 1234.5)), rec(NUMBER, cell(2, 2, 1) + struct.pack("<d", 45356)),
             rec(NUMBER, cell(2, 3, 2) + struct.pack("<d", 84713012)),
             rec(FORMULA, cell(3, 1) + b"\0\0\0\0\0\0\xFF\xFF" + b"\0\0" + b"\0" * 4 +
                 struct.pack("<HBB", 2 + len(texts[2]), 0x17, len(texts[2])) + texts[2].encode(codepage)),
             rec(STRING, struct.pack("<H", len(texts[2])) + texts[2].encode(codepage)),
             rec(BOOLERR, cell(3, 2) + b"\x01\x00")]
        open(os.path.join(OUT, name), "wb").write(compound([("Book", biff_stream(5, g, s))]))

    book("biff5-1252.xls", 1252, "cp1252", ["Código", "Pão de açúcar", "Fórmula €"])
    book("biff5-850.xls", 850, "cp850", ["Ação", "Preço único", "Éé"])
    book("biff5-mac.xls", 0x8000, "mac_roman", ["Descrição", "Maçã", "Índice"])
    # A code page that the reader does not know: the bytes are taken as Windows-1252.
    book("biff5-unknown-codepage.xls", 4242, "cp1252", ["Código", "ok", "x"])
    # Excel 95 protected by a password.
    book("biff5-password.xls", 1252, "cp1252", ["a", "b", "c"], [rec(FILEPASS, b"\0\0\x12\x34\x56\x78")])


def biff8_fixtures():
    def book(name, stream_name="Workbook", extra=(), date1904=False):
        g = [rec(CODEPAGE, struct.pack("<H", 1200)), *extra]
        if date1904:
            g.append(rec(DATEMODE, struct.pack("<H", 1)))
        g += xf_records(8, [14, 22, 20])
        sst = rec(SST, struct.pack("<II", 1, 1) + biff8_text("Pão"))
        s = [rec(LABELSST, cell(1, 1) + struct.pack("<I", 0)),
             rec(NUMBER, cell(1, 2, 1) + struct.pack("<d", 43894 if date1904 else 45356)),
             rec(NUMBER, cell(1, 3, 2) + struct.pack("<d", 43894.75 if date1904 else 45356.75)),
             rec(NUMBER, cell(1, 4, 3) + struct.pack("<d", 0.5)),
             rec(NUMBER, cell(1, 5) + struct.pack("<d", 42)),
             rec(LABEL, cell(2, 1) + biff8_text("Ação"))]
        open(os.path.join(OUT, name), "wb").write(compound([(stream_name, biff_stream(8, g, s, after=[sst]))]))

    book("biff8-upper-stream.xls", "WORKBOOK")
    book("biff8-book-stream.xls", "BOOK")  # an Excel 97 workbook in the stream name of Excel 5
    book("biff8-date1904.xls", date1904=True)
    book("biff8-password.xls", extra=[rec(FILEPASS, struct.pack("<HHH", 1, 1, 1) + b"\0" * 48)])
    # An .xlsx encrypted with a password is a compound file of these streams, not a zip.
    open(os.path.join(OUT, "encrypted.xlsx"), "wb").write(
        compound([("EncryptionInfo", struct.pack("<HHI", 4, 4, 0x40) + b"\0" * 100), ("EncryptedPackage", b"\x10" * 600)]))


if __name__ == "__main__":
    xlsx_fixtures()
    biff5_fixtures()
    biff8_fixtures()
