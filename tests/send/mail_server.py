#!/usr/bin/env python3
"""A real SMTP server for the mail tests: aiosmtpd on 127.0.0.1 with AUTH LOGIN.

usage: mail_server.py OUTDIR PORT MODE
  PORT 0 picks a free port. MODE: "ok" (users "alice" and "bob", see ACCOUNTS), "refuse-auth" (every
  login refused), "refuse-rcpt" (addresses containing "refused" get 550).
Prints "READY <port>" once it listens, then serves until it is terminated. Each message goes to
OUTDIR/mail-<n>.eml (the bytes as received, un-stuffed) and OUTDIR/mail-<n>.json (envelope and login).
"""
import json
import os
import signal
import socket
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

ACCOUNTS = {b"alice": b"s3cr:t@pw", b"bob": b"b0b:pw"}


def main():
    warnings.filterwarnings("ignore")
    outdir, port, mode = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if port == 0:
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
        s.close()
    count = [0]

    def authenticator(server, session, envelope, mechanism, auth_data):
        if mode == "refuse-auth" or not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        ok = ACCOUNTS.get(auth_data.login) == auth_data.password
        if ok:
            session.tv_login = [mechanism, auth_data.login.decode(), auth_data.password.decode()]
        return AuthResult(success=ok, handled=False)

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if mode == "refuse-rcpt" and "refused" in address:
                return "550 no such user here"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            count[0] += 1
            base = os.path.join(outdir, "mail-%d" % count[0])
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            with open(base + ".json", "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                           "login": getattr(session, "tv_login", None)}, f)
            return "250 Message accepted for delivery"

    controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                            auth_require_tls=False, auth_required=False)
    controller.start()
    print("READY %d" % port, flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    # Never outlives a forgotten test: ten minutes at most.
    stop.wait(600)
    controller.stop()


if __name__ == "__main__":
    main()
