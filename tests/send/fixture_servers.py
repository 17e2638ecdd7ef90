#!/usr/bin/env python3
"""The mail and FTP servers of the end-to-end scenarios, on their well-known ports of 127.0.0.1.

usage: fixture_servers.py start DIR | stop DIR
start: aiosmtpd on port 25 (AUTH LOGIN as in mail_server.py; mails in DIR/mail-N.eml) and
pyftpdlib on port 21 (alice / pw, home DIR/ftp with the folder "incoming") in a process of their
own that ends by itself after ten minutes; DIR/ready is written once both listen. Ports below 1024
need root: without it nothing starts, no ready file is written, and the scenarios skip.
stop: ends that process and removes DIR/ready.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import warnings

warnings.filterwarnings("ignore")
HERE = os.path.dirname(os.path.abspath(__file__))


def serve(workdir):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    home = os.path.join(workdir, "ftp")
    os.makedirs(os.path.join(home, "incoming"), exist_ok=True)
    auth = DummyAuthorizer()
    auth.add_user("alice", "pw", home, perm="elradfmw")
    handler = type("Handler", (FTPHandler,), {"authorizer": auth, "banner": "e2e ftp"})
    ftp = FTPServer(("127.0.0.1", 21), handler)
    smtp = subprocess.Popen([sys.executable, os.path.join(HERE, "mail_server.py"), workdir, "25", "ok"],
                            stdout=subprocess.PIPE, text=True)
    if not smtp.stdout.readline().startswith("READY"):
        return 1
    with open(os.path.join(workdir, "ready"), "w") as f:
        f.write("ready\n")
    deadline = time.time() + 600

    def stop(*_):
        smtp.terminate()
        ftp.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    while time.time() < deadline:
        ftp.serve_forever(timeout=0.5, blocking=False)
        time.sleep(0.05)
    stop()


def main():
    action, workdir = sys.argv[1], os.path.abspath(sys.argv[2])
    pidfile = os.path.join(workdir, "servers.pid")
    if action == "stop":
        try:
            os.kill(int(open(pidfile).read()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
        for name in ("ready", "servers.pid"):
            try:
                os.remove(os.path.join(workdir, name))
            except OSError:
                pass
        return 0
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    if os.geteuid() != 0:
        print("ports 21 and 25 need root: the scenarios that use them skip")
        return 0
    pid = os.fork()
    if pid == 0:
        os.setsid()
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        try:
            code = serve(workdir)
        except Exception:  # noqa: BLE001 - a port taken: no ready file, the scenarios skip
            code = 1
        os._exit(code or 0)
    with open(pidfile, "w") as f:
        f.write(str(pid))
    for _ in range(100):
        if os.path.exists(os.path.join(workdir, "ready")):
            return 0
        time.sleep(0.1)
    print("the servers did not start: the scenarios that use them skip")
    return 0


if __name__ == "__main__":
    sys.exit(main())
