"""A small SMTP server that takes the virtual PC's support mails, one process for each connection.

QEMU's user network starts it for every connection that the guest opens to the mail relay's
address, with the connection on standard input and output. It writes each command to `smtp.log`
in its folder and stores each message that it accepts as `mail-<n>.eml` there, as it came (the
dot-stuffing undone).

It is as strict as the relays that refuse mail: a message without a well-formed Date or Message-ID,
or with a line break other than CR LF in it or in a decoded text part, is answered with 550, not
stored, and its faults are logged on a line that starts with "refused:".

A file `smtp.fault` in the folder makes it faulty, by one word:
  refuse    the greeting is 554, and the connection ends
  reject    a message is answered with 451 and not stored
"""

import email
import email.policy
import fcntl
import re
import sys
from pathlib import Path

LOG = "smtp.log"
MAX_LINE = 4096
MAX_MESSAGE = 16 << 20
BARE_LINE_BREAK = re.compile(rb"\r(?!\n)|(?<!\r)\n")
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
        if part.get_content_type() == "text/plain" and BARE_LINE_BREAK.search(part.get_payload(decode=True) or b""):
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
