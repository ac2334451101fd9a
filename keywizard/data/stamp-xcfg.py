#!/usr/bin/env python3
"""Stamps configuration files with their integrity value (see pkicore/xmlconfig.h).

The value is HMAC-SHA256, keyed with the product's integrity tag ($VERDAN_XCFG_TAG, else
"LyX509.xcfg"), over the file's bytes without the <?lyx-integrity ...?> processing instruction;
the instruction goes right after the XML declaration. Run after every edit of a shipped file:
    keywizard/data/stamp-xcfg.py keywizard/data/config/*.xcfg keywizard/data/config/*.oids
"""
import hashlib
import hmac
import os
import re
import sys

PI = re.compile(rb'<\?lyx-integrity[^?]*\?>\n?')


def stamp(path, tag):
    with open(path, 'rb') as f:
        data = f.read()
    data = PI.sub(b'', data, count=1)
    declaration = re.match(rb'<\?xml[^?]*\?>\n', data)
    at = declaration.end() if declaration else 0
    # The newline after the instruction stays part of the hashed content.
    content = data[:at] + b'\n' + data[at:]
    value = hmac.new(tag, content, hashlib.sha256).hexdigest().encode()
    instruction = b'<?lyx-integrity hmac-sha256="' + value + b'"?>'
    with open(path, 'wb') as f:
        f.write(content[:at] + instruction + content[at:])


def main():
    tag = os.environ.get('VERDAN_XCFG_TAG') or 'LyX509.xcfg'
    for path in sys.argv[1:]:
        stamp(path, tag.encode())
    return 0


if __name__ == '__main__':
    sys.exit(main())
