"""A small HTTP/1.1 server for the virtual PC's downloads, one process for each connection.

QEMU's user network starts it for every connection that the guest opens to a forwarded address,
with the connection on standard input and output. It serves the files of a folder, writes each
request line to `requests.log` there, and keeps the connection for further requests until the
guest closes it.

A file `<name>.fault` beside a served file makes its replies faulty, by one line:
  404              the file is missing
  cut <bytes>      the reply stops after that many bytes of its body, and the connection ends
  overlong <bytes> that many bytes more than the announced length follow the body
  slow <seconds>   the reply waits that long before its header
"""

import fcntl
import sys
import time
from pathlib import Path
from urllib.parse import unquote, urlsplit

LOG = "requests.log"
MAX_HEADER = 16384


def log(folder: Path, name, line):
    with open(folder / LOG, "a", encoding="latin-1") as file:
        fcntl.flock(file, fcntl.LOCK_EX)
        file.write(f"{name} {line}\n")


def read_request(source):
    """The request's lines up to the empty line, or None at the end of the connection."""
    lines = []
    while True:
        line = source.readline(MAX_HEADER)
        if not line:
            return None
        line = line.rstrip(b"\r\n")
        if not line:
            if lines:
                return [entry.decode("latin-1") for entry in lines]
            continue
        lines.append(line)


def served_file(folder: Path, target):
    """The file that a request target names inside the folder, or None."""
    path = unquote(urlsplit(target).path).lstrip("/")
    file = (folder / path).resolve()
    if folder.resolve() not in file.parents or not file.is_file():
        return None
    return file


def fault_of(file: Path):
    if file is None:
        return ("404",)
    fault = file.with_name(file.name + ".fault")
    return tuple(fault.read_text().split()) if fault.exists() else ()


def reply(sink, method, file, fault):
    if fault[:1] == ("slow",):
        time.sleep(float(fault[1]))
    if fault[:1] == ("404",):
        body = b"<html><body>Not found</body></html>"
        sink.write(b"HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n"
                   b"Content-Length: %d\r\n\r\n" % len(body) + (body if method == "GET" else b""))
        return True
    body = file.read_bytes()
    sink.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
               b"Content-Length: %d\r\n\r\n" % len(body))
    if method != "GET":
        return True
    if fault[:1] == ("cut",):
        sink.write(body[:int(fault[1])])
        return False
    sink.write(body)
    if fault[:1] == ("overlong",):
        sink.write(b"x" * int(fault[1]))
    return True


def serve(folder: Path, name, source, sink):
    while (request := read_request(source)) is not None:
        log(folder, name, request[0])
        method, target, *_ = request[0].split(" ") + ["", ""]
        if method not in ("GET", "HEAD"):
            sink.write(b"HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\n\r\n")
            sink.flush()
            continue
        file = served_file(folder, target)
        keep = reply(sink, method, file, fault_of(file))
        sink.flush()
        if not keep or any(line.lower().replace(" ", "") == "connection:close" for line in request):
            return


def main():
    folder, name = Path(sys.argv[1]), sys.argv[2]
    try:
        serve(folder, name, sys.stdin.buffer, sys.stdout.buffer)
    except (BrokenPipeError, ConnectionResetError):
        pass


if __name__ == "__main__":
    main()
