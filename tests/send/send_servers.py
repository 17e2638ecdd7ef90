#!/usr/bin/env python3
"""Runs a program (the Windows tests under Wine) beside a real SMTP and a real FTP server on
127.0.0.1, then checks what reached them.

usage: send_servers.py WORKDIR -- COMMAND...
The command gets TV_SMTP_PORT, TV_FTP_PORT and TV_SEND_DIR (WORKDIR as Wine's drive Z: sees it).
SMTP: aiosmtpd with AUTH LOGIN (alice / "s3cr:t@pw"). FTP: pyftpdlib with the users
  alice/pw (may write; home WORKDIR/ftp with the folder "incoming"), reader/pw (may not write) and
  quota/pw (the server fails the transfer after 1000 bytes, as a full disk or a quota would).
Afterwards every WORKDIR/sent-N.* the program sent by mail must match mail-N.eml (check_mail.py),
and WORKDIR/sent-ftp.* must equal the uploaded ftp/incoming/<same name>. Exit 0 only when the
command passed and every check did.
"""
import os
import shutil
import socket
import subprocess
import sys
import threading
import warnings

warnings.filterwarnings("ignore")
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start_ftp(root):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.filesystems import AbstractedFS
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    quota_home = os.path.join(root, "quota")

    class QuotaFile:
        def __init__(self, f):
            self.f, self.n = f, 0
            self.name, self.closed = f.name, False

        def write(self, data):
            self.n += len(data)
            if self.n > 1000:
                raise OSError(28, "No space left on device")
            return self.f.write(data)

        def close(self):
            self.closed = True
            self.f.close()

        def __getattr__(self, name):
            return getattr(self.f, name)

    class QuotaFS(AbstractedFS):
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if "w" in mode and os.path.abspath(filename).startswith(quota_home):
                return QuotaFile(f)
            return f

    for d in ("incoming", "../quota", "../reader"):
        os.makedirs(os.path.join(root, "alice", d), exist_ok=True)
    auth = DummyAuthorizer()
    auth.add_user("alice", "pw", os.path.join(root, "alice"), perm="elradfmw")
    auth.add_user("reader", "pw", os.path.join(root, "reader"), perm="elr")
    auth.add_user("quota", "pw", quota_home, perm="elradfmw")
    handler = type("Handler", (FTPHandler,), {"authorizer": auth, "abstracted_fs": QuotaFS,
                                              "passive_ports": None, "banner": "test ftp"})
    port = free_port()
    server = FTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.5}, daemon=True).start()
    return port, server


def main():
    workdir = os.path.abspath(sys.argv[1])
    command = sys.argv[sys.argv.index("--") + 1:]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    ftp_port, ftp = start_ftp(os.path.join(workdir, "ftp"))
    smtp_port = free_port()
    smtp = subprocess.Popen([sys.executable, os.path.join(HERE, "mail_server.py"), workdir, str(smtp_port), "ok"],
                            stdout=subprocess.PIPE, text=True)
    ready = smtp.stdout.readline()
    if not ready.startswith("READY"):
        print("the SMTP server did not start")
        return 1
    env = dict(os.environ, TV_SMTP_PORT=str(smtp_port), TV_FTP_PORT=str(ftp_port), TV_SEND_DIR="Z:" + workdir)
    try:
        result = subprocess.run(command, env=env, timeout=540).returncode
    finally:
        smtp.terminate()
        smtp.wait()
        ftp.close_all()
    failed = [] if result == 0 else ["the command failed (%d)" % result]
    checked = 0
    for name in sorted(os.listdir(workdir)):
        stem, ext = os.path.splitext(name)
        if not stem.startswith("sent-"):
            continue
        checked += 1
        sent = os.path.join(workdir, name)
        if stem == "sent-ftp":
            up = os.path.join(workdir, "ftp", "alice", "incoming", name)
            if not os.path.exists(up) or open(up, "rb").read() != open(sent, "rb").read():
                failed.append("the FTP upload differs from " + name)
            continue
        eml = os.path.join(workdir, "mail-%s.eml" % stem[len("sent-"):])
        ctype = {".wav": "audio/wav", ".mp3": "audio/mpeg"}.get(ext.lower(), "application/octet-stream")
        check = subprocess.run([sys.executable, os.path.join(HERE, "check_mail.py"), eml, sent, ctype],
                               capture_output=True, text=True)
        if check.returncode != 0:
            failed.append("%s: %s" % (name, check.stdout.strip() or check.stderr.strip()))
    if checked == 0:
        failed.append("nothing was sent")
    for f in failed:
        print(f)
    print("%d passed, %d failed" % (checked - len([f for f in failed if "command failed" not in f]),
                                    len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
