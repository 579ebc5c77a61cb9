"""A small SMTP server that takes the virtual PC's support mails, one process for each connection.

QEMU's user network starts it for every connection that the guest opens to the mail relay's
address, with the connection on standard input and output. It writes each command to `smtp.log`
in its folder and stores each message that it accepts as `mail-<n>.eml` there, as it came (the
dot-stuffing undone).

It is as strict as the relays and readers that refuse mail: a message without a well-formed Date or
Message-ID, with a line break other than CR LF in it or in a decoded text part, with headers that are
not ASCII or hold a malformed encoded word (RFC 2047), or with a text part that declares no charset
or does not decode in it, is answered with 550, not stored, and its faults are logged on a line
that starts with "refused:".

A file `smtp.fault` in the folder makes it faulty, by one word:
  refuse    the greeting is 554, and the connection ends
  reject    a message is answered with 451 and not stored
"""

import base64
import binascii
import email
import email.policy
import fcntl
import quopri
import re
import sys
from pathlib import Path

LOG = "smtp.log"
MAX_LINE = 4096
MAX_MESSAGE = 16 << 20
BARE_LINE_BREAK = re.compile(rb"\r(?!\n)|(?<!\r)\n")
# An encoded word, and a quoted string, in which none stands.
ENCODED_WORD = re.compile(r"=\?([^?\s]+)\?([BbQq])\?([^?\s]*)\?=")
QUOTED = re.compile(r'"(?:[^"\\]|\\.)*"')
# The date-time of Internet mail, without the obsolete forms.
MAIL_DATE = re.compile(r"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), )?\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                       r"\d{4} \d\d:\d\d(:\d\d)? [+-]\d{4}")


def log(folder: Path, line):
    with open(folder / LOG, "a", encoding="latin-1") as file:
        fcntl.flock(file, fcntl.LOCK_EX)
        file.write(line + "\n")


def store(folder: Path, message: bytes):
    with open(folder / LOG, "a", encoding="latin-1") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        number = len(list(folder.glob("mail-*.eml"))) + 1
        # Under its own name only when whole: a reader that sees the file may read it at once.
        part = folder / f"mail-{number}.part"
        part.write_bytes(message)
        part.rename(folder / f"mail-{number}.eml")


def fault(folder: Path):
    path = folder / "smtp.fault"
    return path.read_text().strip() if path.exists() else ""


def unfolded_outside_quotes(value):
    """A header's value on one line, without its quoted strings."""
    return QUOTED.sub('""', re.sub(r"\r?\n(?=[ \t])", "", value)).strip()


def encoded_word_faults(name, value):
    """What is wrong with the encoded words of one header's value, unfolded."""
    words = list(ENCODED_WORD.finditer(value))
    if "=?" in ENCODED_WORD.sub("", value):
        return [f"a malformed encoded word in {name}"]
    faults = []
    for word in words:
        charset, encoding, text = word.groups()
        # Each word stands alone, between blanks or the ends of the value.
        alone = (word.start() == 0 or value[word.start() - 1] in " \t") and \
                (word.end() == len(value) or value[word.end()] in " \t")
        try:
            if len(word[0]) > 75 or not alone:
                raise ValueError
            raw = base64.b64decode(text, validate=True) if encoding in "Bb" else \
                quopri.decodestring(text.encode("ascii"), header=True)
            raw.decode(charset)
        except (ValueError, LookupError, binascii.Error):
            faults.append(f"a malformed encoded word in {name}")
    return faults


def text_faults(part):
    """A text part must say in which charset it is, and decode in it."""
    charset = part.get_param("charset")
    if not charset:
        return ["a text part without its charset"]
    try:
        (part.get_payload(decode=True) or b"").decode(charset)
    except (UnicodeDecodeError, LookupError):
        return [f"a text part that is not {charset}"]
    return []


def faults_of(message: bytes):
    """What a strict receiver holds against the message."""
    faults = []
    if BARE_LINE_BREAK.search(message):
        faults.append("a bare CR or LF")
    parsed = email.message_from_bytes(message, policy=email.policy.default)
    raw = {name.lower(): value.strip() for name, value in parsed.raw_items()}
    for name in ("Date", "Message-ID"):
        header = parsed[name]
        if header is None:
            faults.append(f"no {name}")
        elif header.defects or (name == "Date" and not MAIL_DATE.fullmatch(raw["date"])):
            faults.append(f"a malformed {name}")
    for part in parsed.walk():
        for name, value in part.raw_items():
            if not value.isascii():
                faults.append(f"a {name} that is not ASCII")
            else:
                faults += encoded_word_faults(name, unfolded_outside_quotes(value))
    for part in parsed.walk():
        if part.get_content_type() == "text/plain":
            faults += text_faults(part)
            if BARE_LINE_BREAK.search(part.get_payload(decode=True) or b""):
                faults.append("a bare CR or LF in its text")
    return faults


def read_data(source):
    """The message up to the line with a single dot, or None when the connection ends first."""
    lines = []
    size = 0
    while True:
        line = source.readline(MAX_LINE)
        if not line:
            return None
        if line in (b".\r\n", b".\n"):
            return b"".join(lines)
        if line.startswith(b"."):
            line = line[1:]
        size += len(line)
        if size > MAX_MESSAGE:
            return None
        lines.append(line)


def serve(folder: Path, source, sink):
    def say(text):
        sink.write(text.encode("ascii") + b"\r\n")
        sink.flush()

    if fault(folder) == "refuse":
        say("554 no service here")
        return
    say("220 parlen-test-relay ESMTP")
    sender, recipients = None, []
    while line := source.readline(MAX_LINE):
        command = line.rstrip(b"\r\n").decode("latin-1")
        log(folder, command)
        verb = command.split(" ", 1)[0].upper()
        if verb in ("EHLO", "HELO"):
            sink.write(b"250-parlen-test-relay\r\n")
            say("250 8BITMIME")
        elif verb == "MAIL" and command.upper().startswith("MAIL FROM:<"):
            sender, recipients = command[10:], []
            say("250 sender ok")
        elif verb == "RCPT" and command.upper().startswith("RCPT TO:<") and sender:
            recipients.append(command[8:])
            say("250 recipient ok")
        elif verb == "DATA" and recipients:
            say("354 end with a dot")
            message = read_data(source)
            if message is None:
                return
            faults = faults_of(message)
            if fault(folder) == "reject":
                say("451 not now")
            elif faults:
                log(folder, "refused: " + ", ".join(faults))
                say("550 " + ", ".join(faults))
            else:
                store(folder, message)
                say("250 stored")
            sender, recipients = None, []
        elif verb == "QUIT":
            say("221 bye")
            return
        elif verb == "RSET":
            sender, recipients = None, []
            say("250 reset")
        else:
            say("503 bad sequence")


def main():
    folder = Path(sys.argv[1])
    try:
        serve(folder, sys.stdin.buffer, sys.stdout.buffer)
    except (BrokenPipeError, ConnectionResetError):
        pass


if __name__ == "__main__":
    main()
