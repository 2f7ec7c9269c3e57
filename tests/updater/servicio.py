#!/usr/bin/python3
"""Update service of the tests, on loopback only: the HTTP commands, an FTP server
(pyftpdlib) over a folder, and an HTTP proxy (plain requests and CONNECT tunnels) that
notes each request's Proxy-Authorization. Prints "PUERTOS http ftp proxy" when ready; stops
when its standard input closes or after ten minutes.

  servicio.py <folder> <ftp user> <ftp password>

<folder>/ftp is the FTP root; <folder>/respuesta.txt is the update query's reply, read
at every request and sent as its bytes; requests are noted in <folder>/peticiones.log, proxy
authorisations in <folder>/proxy.log. Like the real service, the FTP server reads its
commands (the user and the password among them) as Windows-1252.
"""
import http.server
import os
import select
import socket
import socketserver
import sys
import threading
import urllib.parse

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

CARPETA, USUARIO, CLAVE = sys.argv[1], sys.argv[2], sys.argv[3]
IDENTIDAD_FICHERO = b"VK5S"
IDENTIDAD_SERVICIO = b"Kestovanda-Vek5!"
cerrojo = threading.Lock()


def anota(fichero, linea):
    with cerrojo, open(os.path.join(CARPETA, fichero), "a") as f:
        f.write(linea + "\n")


class Servicio(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def responde(self, cuerpo, estado=200):
        self.send_response(estado)
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        self.wfile.write(cuerpo)

    def do_GET(self):
        anota("peticiones.log", self.path)
        url = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(url.query)
        if url.path == "/SrvVek5.txt":
            override = os.path.join(CARPETA, "identidad.txt")
            if os.path.exists(override):
                with open(override, "rb") as f:
                    return self.responde(f.read())
            return self.responde(IDENTIDAD_FICHERO)
        if url.path == "/isapi/srvvek5.dll/Vek5":
            cmd = q.get("Cmd", [""])[0]
            if cmd == "Vek5":
                return self.responde(IDENTIDAD_SERVICIO)
            if cmd == "ACTUALIZA":
                with open(os.path.join(CARPETA, "respuesta.txt"), "rb") as f:
                    return self.responde(f.read())
            if cmd == "REG-DESCARGA":
                return self.responde(b"OK")
        self.responde(b"no", 404)


class Proxy(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def do_GET(self):
        anota("proxy.log", "GET " + self.headers.get("Proxy-Authorization", "-"))
        url = urllib.parse.urlsplit(self.path)
        if url.hostname not in ("127.0.0.1", "localhost"):
            self.send_error(403)
            return
        s = socket.create_connection((url.hostname, url.port or 80))
        ruta = url.path + ("?" + url.query if url.query else "")
        s.sendall(("GET %s HTTP/1.0\r\nHost: %s\r\n\r\n" % (ruta, url.netloc)).encode())
        datos = b""
        while True:
            b = s.recv(65536)
            if not b:
                break
            datos += b
        s.close()
        self.wfile.write(datos)
        self.close_connection = True

    def do_CONNECT(self):
        anota("proxy.log", "CONNECT " + self.headers.get("Proxy-Authorization", "-"))
        host, puerto = self.path.rsplit(":", 1)
        if host not in ("127.0.0.1", "localhost"):
            self.send_error(403)
            return
        destino = socket.create_connection((host, int(puerto)))
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        pares = [self.connection, destino]
        while True:
            listos, _, _ = select.select(pares, [], [], 30)
            if not listos:
                break
            fin = False
            for s in listos:
                b = s.recv(65536)
                if not b:
                    fin = True
                    break
                (destino if s is self.connection else self.connection).sendall(b)
            if fin:
                break
        destino.close()
        self.close_connection = True


class Hilos(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    os.makedirs(os.path.join(CARPETA, "ftp"), exist_ok=True)
    http_srv = Hilos(("127.0.0.1", 0), Servicio)
    proxy_srv = Hilos(("127.0.0.1", 0), Proxy)
    autoriza = DummyAuthorizer()
    autoriza.add_user(USUARIO, CLAVE, os.path.join(CARPETA, "ftp"), perm="elr")
    handler = type("Ftp", (FTPHandler,),
                   {"decode": lambda self, b: b.decode("cp1252", self.unicode_errors)})
    handler.authorizer = autoriza
    handler.passive_ports = None
    handler.log_prefix = ""
    import logging
    logging.basicConfig(level=logging.CRITICAL)
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)
    ftp_srv = ThreadedFTPServer(("127.0.0.1", 0), handler)
    for srv in (http_srv, proxy_srv):
        threading.Thread(target=srv.serve_forever, daemon=True).start()
    threading.Thread(target=ftp_srv.serve_forever, kwargs={"handle_exit": False},
                     daemon=True).start()
    print("PUERTOS %d %d %d" % (http_srv.server_address[1], ftp_srv.address[1],
                                proxy_srv.server_address[1]), flush=True)
    t = threading.Thread(target=sys.stdin.read, daemon=True)
    t.start()
    t.join(600)
    os._exit(0)


main()
