#!/usr/bin/env python3
"""Checks a received message with Python's email package.

usage: check_mail.py MESSAGE.eml ATTACHMENT-FILE CONTENT-TYPE [BODY]
Exit 0 when the headers parse (the Date too), the message is multipart/mixed, its text part is the
body, and its one attachment decodes to exactly the file's bytes with the given type; else prints
what differs and exits 1.
"""
import email
import email.policy
import email.utils
import os
import sys


def main():
    path, attachment, ctype = sys.argv[1], sys.argv[2], sys.argv[3]
    body = sys.argv[4] if len(sys.argv) > 4 else ""
    with open(path, "rb") as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.default)
    problems = []
    if msg["MIME-Version"] != "1.0":
        problems.append("MIME-Version %r" % msg["MIME-Version"])
    date = msg["Date"]
    try:
        when = email.utils.parsedate_to_datetime(str(date))
        if when.tzinfo is None:
            problems.append("Date without zone %r" % date)
    except Exception as e:  # noqa: BLE001
        problems.append("Date %r does not parse: %s" % (date, e))
    if not msg.is_multipart() or msg.get_content_type() != "multipart/mixed":
        problems.append("not multipart/mixed: %s" % msg.get_content_type())
    parts = list(msg.iter_parts()) if msg.is_multipart() else []
    if len(parts) != 2:
        problems.append("%d parts" % len(parts))
    else:
        text = parts[0].get_payload(decode=True).decode("utf-8", "replace")
        if text != body:
            problems.append("text part %r != %r" % (text, body))
        att = parts[1]
        if att.get_content_type() != ctype:
            problems.append("type %s" % att.get_content_type())
        if att.get_filename() != os.path.basename(attachment):
            problems.append("file name %r" % att.get_filename())
        with open(attachment, "rb") as f:
            want = f.read()
        got = att.get_payload(decode=True)
        if got != want:
            problems.append("attachment differs: %d bytes received, %d in the file" % (len(got or b""), len(want)))
    if problems:
        print("; ".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
