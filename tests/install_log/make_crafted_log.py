#!/usr/bin/env python3
# Writes crafted.log, a type-2 install log with mixed line ends, blank lines and malformed time
# stamps, and crafted.dump, what "installlog dump" must print for it. Both are worked out here
# independently of the C++ code: key bytes by modular exponentiation, hashes and dates directly.
import datetime, os

P, G = 4093, 139   # must match the log code's key prime and base

def key(offset):
    return pow(G, offset % (P - 1), P) & 0xFF

def record_hash(text):
    data = text.encode('latin-1')
    i = data.find(b':')
    h = 1
    for b in (data[i:] if i >= 0 else data):
        s = b - 256 if b >= 128 else b
        h = (h * ((s & 0xFFFFFFFF) | 0x20)) % 2**32 % 599
    return h

def when(stamp):
    if len(stamp) != 16 or any(c not in '0123456789abcdefABCDEF' for c in stamp):
        return '-'
    ticks = int(stamp, 16)
    t = datetime.datetime(1601, 1, 1) + datetime.timedelta(seconds=ticks // 10**7)
    text = t.strftime('%Y-%m-%dT%H:%M:%S')
    if ticks % 10**7:
        text += '.' + ('%07d' % (ticks % 10**7)).rstrip('0')
    return text + 'Z'

# (line as written, normalised text, kind); separators come before each line.
records = [
    ('\r\n', r'01bda4e7c5d96000:Delete::"C:\\Games\\Example\\Readme.txt"',
             r'01bda4e7c5d96000:delete::"c:\\games\\example\\readme.txt"', 1),
    ('\r\n', r'01bda4e7c5d96001:RegDeleteValue::"HKEY_CURRENT_USER\\Software\\Example":!"LastPlayer"',
             r'01bda4e7c5d96001:regdeletevalue::"hkey_current_user\\software\\example":!"LastPlayer"', 3),
    ('\n\n  \t\n\x0b\x0c\r', r'bad-stamp:delete::"C:\\Games\\Example\\Data\\Level1.dat"',
             r'bad-stamp:delete::"c:\\games\\example\\data\\level1.dat"', 1),
    ('\r', r'01BDA4E7C5D9600A:dependency::"C:\\Games\\Addon\\Addon.log"',
             r'01bda4e7c5d9600a:dependency::"c:\\games\\addon\\addon.log"', 4),
    ('\r\n\r\n', r'0000000000000000:RegDeleteKey::"HKEY_LOCAL_MACHINE\\Software\\Example"',
             r'0000000000000000:regdeletekey::"hkey_local_machine\\software\\example"', 2),
    ('\r\n', r'01bda4e7c5d9600:delete::"a:b"', r'01bda4e7c5d9600:delete::"a:b"', 1),
    ('\n', r'01bda4e7c5d9600g::', r'01bda4e7c5d9600g::', 0),
    ('\r\n', 'No Colon At All', 'no colon at all', 0),
]

body = ''.join(sep + line for sep, line, _, _ in records) + '\r\n'
signature = b'VexoUninstall'
data = bytearray(signature)
for i, b in enumerate(body.encode('latin-1')):
    data.append(b ^ key(len(signature) + i))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, 'crafted.log'), 'wb') as f:
    f.write(data)
with open(os.path.join(here, 'crafted.dump'), 'w', newline='\n') as f:
    f.write('type 2\n')
    for _, _, text, kind in records:
        stamp = text.split(':', 1)[0] if ':' in text else text
        f.write('%d\t%d\t%s\t%s\n' % (kind, record_hash(text), when(stamp), text))
