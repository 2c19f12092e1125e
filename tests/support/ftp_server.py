"""A throwaway FTP server for the update tests: one user, read-only, on
127.0.0.1 with a free port, which it prints on its first line."""
import argparse
import logging
import os

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--rate", type=int, default=0, help="bytes per second sent, 0: no limit")
    ap.add_argument("--stall-after", type=int, default=0,
                    help="send this many bytes of a file, then nothing more; 0: no stall")
    ap.add_argument("--trickle-ms", type=int, default=0,
                    help="send one byte of a file every this many milliseconds; 0: no trickle")
    ap.add_argument("--size-reply", default="",
                    help="NAME=N: SIZE answers N for the file NAME; empty: every file's own size")
    args = ap.parse_args()
    logging.basicConfig(level=logging.ERROR)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")

    class Handler(FTPHandler):
        auth_failed_timeout = 0  # a wrong password answers at once

    Handler.authorizer = authorizer
    if args.rate:
        # write_limit paces what the server sends (downloads).
        class Slow(ThrottledDTPHandler):
            read_limit = args.rate
            write_limit = args.rate
        Handler.dtp_handler = Slow

    if args.stall_after:
        # A stalled server: the data connection stays open and silent.
        class Stalling(Handler.dtp_handler):
            sent_total = 0

            def use_sendfile(self):
                return False

            def send(self, data):
                room = args.stall_after - self.sent_total
                if room <= 0:
                    self.modify_ioloop_events(self.ioloop.READ)
                    return 0
                sent = super().send(data[:room])
                self.sent_total += sent
                return sent
        Handler.dtp_handler = Stalling

    if args.trickle_ms:
        # A byte now and then, the data connection silent in between.
        class Trickling(Handler.dtp_handler):
            waiting = False

            def use_sendfile(self):
                return False

            def send(self, data):
                if self.waiting:
                    return 0
                sent = super().send(data[:1])
                self.waiting = True
                self.modify_ioloop_events(self.ioloop.READ)
                self.ioloop.call_later(args.trickle_ms / 1000.0, self.resume)
                return sent

            def resume(self):
                self.waiting = False
                if not self._closed:
                    self.modify_ioloop_events(self.ioloop.WRITE)
        Handler.dtp_handler = Trickling

    if args.size_reply:
        name, size = args.size_reply.split("=", 1)

        class Sizing(Handler):
            def ftp_SIZE(self, path):
                if os.path.basename(path) == name:
                    self.respond("213 " + size)
                else:
                    super().ftp_SIZE(path)
        Handler = Sizing

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
