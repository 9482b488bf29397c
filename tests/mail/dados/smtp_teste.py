# The tests' SMTP server: STARTTLS (required) on one port and implicit TLS on
# another, AUTH PLAIN/LOGIN against the Dovecot passwd-file, and delivery of
# every accepted message into the recipients' maildirs (user = the address's
# local part), where the tests' Dovecot serves them.
import asyncio
import os
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

cert, key, senhas, raiz = sys.argv[1:5]
porta_starttls, porta_tls, uid, gid = (int(a) for a in sys.argv[5:9])


def usuarios():
    tabela = {}
    with open(senhas, encoding="utf-8") as arquivo:
        for linha in arquivo:
            nome, _, resto = linha.strip().partition(":")
            if resto.startswith("{PLAIN}"):
                tabela[nome] = resto[len("{PLAIN}"):].split(":")[0]
    return tabela


def dono(caminho):
    if uid >= 0:
        os.chown(caminho, uid, gid)


class Entrega:
    async def handle_DATA(self, server, session, envelope):
        for destino in envelope.rcpt_tos:
            pasta = os.path.join(raiz, destino.split("@")[0])
            for sub in ("", "tmp", "new", "cur"):
                os.makedirs(os.path.join(pasta, sub), exist_ok=True)
                dono(os.path.join(pasta, sub))
            nome = "%d.%d.smtp" % (time.time_ns(), os.getpid())
            provisorio = os.path.join(pasta, "tmp", nome)
            with open(provisorio, "wb") as saida:
                saida.write(envelope.original_content)
            dono(provisorio)
            os.rename(provisorio, os.path.join(pasta, "new", nome))
        return "250 OK"


def autentica(server, session, envelope, mechanism, dados):
    if not isinstance(dados, LoginPassword):
        return AuthResult(success=False, handled=False)
    ok = usuarios().get(dados.login.decode()) == dados.password.decode()
    return AuthResult(success=ok, handled=False)


contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
contexto.load_cert_chain(cert, key)
comum = dict(hostname="127.0.0.1", authenticator=autentica, auth_required=False)
starttls = Controller(Entrega(), port=porta_starttls, tls_context=contexto,
                      require_starttls=True, auth_require_tls=True, **comum)
implicito = Controller(Entrega(), port=porta_tls, ssl_context=contexto,
                       auth_require_tls=False, **comum)
starttls.start()
implicito.start()
print("pronto", flush=True)
try:
    asyncio.get_event_loop().run_forever()
except KeyboardInterrupt:
    pass
